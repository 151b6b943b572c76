#pragma once
#include <QPrinter>
#include <vector>
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"

// Dialogs for the benchmarks: every question is answered yes/OK, the file
// dialogs give a fixed path and the print dialog prints to a PDF file. The
// notices are kept so a run can check the command did what it should.
class BenchDialogs : public Dialogs {
public:
    QString filePath;
    QString pdfPath;
    QString inputText;
    std::vector<QString> notices;

    int MessageBox(const QString& text, const QString&, unsigned flags) override {
        if ((flags & 0xF0) == MB_ICONERROR) notices.push_back(text);  // the error box
        return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    }
    void ShowMessage(const QString& text, const QString&) override { notices.push_back(text); }
    ModalResult ConfirmAt(const QString&, int, int) override { return ModalResult::Yes; }
    std::optional<QString> InputBox(const QString&, const QString&, int) override { return inputText; }
    std::optional<QString> SaveFile(const FileDialogSettings&) override { return filePath; }
    std::optional<QString> OpenFile(const FileDialogSettings&) override { return filePath; }
    bool ChooseFont(FontChoice&) override { return false; }
    bool SetUpPrinter(QPrinter& printer) override {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    // The program's own progress window, which nobody cancels: what it
    // costs to keep up to date is part of printing the whole file.
    std::unique_ptr<ProgressWindow> BeginProgress(const QString& caption, const QString& label,
                                                  const QString& cancelText, int total) override {
        return real_.BeginProgress(caption, label, cancelText, total);
    }
    void About(QWidget*, const QString&, const QString&, const QIcon&) override {}
    void ShowPayTotals(const PayTotalsView&, const std::function<void()>&, const std::function<void()>&) override {}
    std::optional<MonthToClose> ChooseMonthToClose(const QString&) override { return std::nullopt; }
    void ShowKeptMonths(const std::vector<KeptMonthRow>&, const std::function<void(int)>&,
                        const std::function<void(int)>&) override {}
    std::optional<QString> NewFolder(const QString&, const QString&) override { return filePath; }
    bool OpenWithDesktop(const QString&) override { return false; }

private:
    QtDialogs real_;
};
