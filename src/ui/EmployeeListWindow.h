#pragma once
#include <QWidget>
#include <cstdint>
#include <optional>

class EmployeeListModel;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QTableView;
class QTimer;
class TForm1;

// "Lista de empleados": every employee of the bound data file in a table,
// beside the main window (never modal). "Buscar:" keeps the rows whose name
// or card holds what is typed, as it is typed; a click on a heading sorts;
// a double click or Enter on a row shows that record in the main window's
// Listado. It reads the file again after the window's own changes and
// whenever the file changes on disk.
class EmployeeListWindow : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeListWindow(TForm1& form);

    // Reads the bound data file again; the search, the sort and the record
    // the cursor is on stay. A failure is said in the window, the rows stay.
    // The first reading shows its rows as they are read; a later one shows
    // the rows as they were until it is whole.
    void Reload();

    QLineEdit* SearchBox() const { return search_; }
    QTableView* Table() const { return table_; }
    // "12 de 340 empleados"; while the file is read, with how many were read.
    QLabel* CountShown() const { return count_; }
    EmployeeListModel* Model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCount();
    void ShowProblem(const QString& problem);
    void OpenRow(int row);
    void WatchBoundFile();
    std::optional<std::int64_t> CurrentRecord() const;
    void SetCurrentRecord(std::optional<std::int64_t> record);

    TForm1& form_;
    EmployeeListModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* problem_ = nullptr;  // why the file could not be read again
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* reloadSoon_ = nullptr;  // a change on disk is many writes: read once they stop
    std::optional<std::int64_t> recordBeforeReset_;
};
