// Runs one of the program's commands on a real main window (offscreen, with
// answering dialogs) and prints its median time and the process's peak
// resident memory:  <median seconds> <peak KiB>
//
//   bench_commands make   FILE COUNT SOUGHT    write COUNT employees, SOUGHT last
//   bench_commands find   FILE SOUGHT REPS     "Buscar Empleado"
//   bench_commands delete FILE REPS            "Borrar Empleado" of the first record
//   bench_commands add    FILE REPS            "Guardar Empleado" in Ingreso: one record added
//   bench_commands modify FILE REPS            "Guardar Empleado" in Modificar: the last record saved changed
//   bench_commands browse FILE PRESSES         time per press of ">"
//   bench_commands print  FILE PDF REPS        "Imprimir todos los Empleados"
//   bench_commands lines  FILE TEXT            the listing's lines as Latin-1 text (the peer's input)
//   bench_commands list   FILE SOUGHT REPS     the list window: prints instead
//       <open s> <keystroke s> <sort s> <peak KiB> <read s>: opened to its
//       first painted rows, the first letter of SOUGHT typed to the rows
//       painted, sorted by Nombre to the rows painted, opened to the whole
//       file read (medians; the search and the sort once it is read)
#include <QApplication>
#include "platform/HeapTuning.h"
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <string>
#include <vector>
#include "BenchDialogs.h"
#include "data/ProgramState.h"
#include "data/Real48.h"
#include "data/TEmpleado.h"
#include "platform/Application.h"
#include "platform/SpeedButton.h"
#include "print/PaySheet.h"
#include "platform/Fonts.h"
#include "ui/EmployeeListModel.h"
#include "ui/EmployeeListWindow.h"
#include "ui/Unit1.h"
#include <QLabel>
#include <QTableView>

namespace {

using Clock = std::chrono::steady_clock;

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "bench_commands: %s\n", why.c_str());
    std::exit(1);
}

TEmpleado MakeEmployee(long i, const std::string& name) {
    static const char* const first[] = {"Ana",      "Bruno", "Carla", "Diego", "Elena",  "Facundo",
                                        "Gabriela", "Hugo",  "Ines",  "Julio", "Karina", "Lucas"};
    static const char* const last[] = {"Pereira",  "Rodriguez", "Gonzalez", "Fernandez", "Silva",
                                       "Martinez", "Sosa",      "Nunez",    "Castro",    "Suarez"};
    TEmpleado e;
    e.Nombre.Store(name.empty() ? std::string(first[i % 12]) + " " + last[(i / 12) % 10] + " " + std::to_string(i)
                                : name);
    e.Domicilio.Store("Calle " + std::to_string(i % 3000) + " esq. Rivera");
    e.Telefono.Store("09" + std::to_string(1000000 + i % 8999999));
    e.Cargo.Store(i % 3 ? "Operario" : "Administrativo");
    e.Cedula.Store(std::to_string(1000000 + i) + "-" + std::to_string(i % 10));
    e.FechaNacimiento.Store(std::to_string(1 + i % 28) + "/" + std::to_string(1 + i % 12) + "/19" +
                            std::to_string(50 + i % 50));
    e.FechaIngreso.Store("01/03/20" + std::to_string(10 + i % 16));
    Narrow(160 + i % 20, e.HorasComunes);
    Narrow(i % 15, e.HorasExtras);
    Narrow((i % 5) * 250, e.AdelantosPedidos);
    Narrow(50 + (i % 40) * 1.25L, e.PrecioHoraComun);
    Narrow(75 + (i % 40) * 1.5L, e.PrecioHoraExtra);
    return e;
}

// A control of the window by its object name, where no role names it.
template <typename T>
T* Control(const QObject& form, const char* name) {
    T* control = form.findChild<T*>(QString::fromLatin1(name));
    if (!control) Fail(std::string("no control named ") + name);
    return control;
}

struct Program {
    BenchDialogs dialogs;
    TApplication application{dialogs};
    TForm1 form{application};

    explicit Program(const QString& dataFile) {
        application.Title = QStringLiteral("Programa de Orvandel");
        dialogs.filePath = dataFile;
        form.Abrir1Click();
        if (!dialogs.notices.empty()) Fail("cannot open " + dataFile.toStdString());
    }
    void Press(TSpeedButton* mode) {
        if (!mode->Down()) mode->Click();
    }
    void CheckNoNotice(const char* what) {
        if (!dialogs.notices.empty()) Fail(std::string(what) + ": " + dialogs.notices.back().toStdString());
    }
};

template <typename F>
double Seconds(F&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(double median) { std::printf("%.6f %ld\n", median, PeakKiB()); }

// Runs `work`, then the events until `widget` has been painted again.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    template <typename F>
    double SecondsToPaint(F&& work) {
        painted_ = false;
        return Seconds([&] {
            work();
            while (!painted_) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

private:
    QWidget* widget_;
    bool painted_ = false;
};

// The list window, open and painted; the time it took, and the time until
// the whole file was read (the rows of what was read show meanwhile).
std::pair<double, double> OpenList(TForm1& form) {
    bool painted = false;
    const auto start = Clock::now();
    form.ShowEmployeeList();
    {
        PaintWatch watch(form.EmployeeList()->Table()->viewport());
        watch.SecondsToPaint([] {});
        painted = true;
    }
    const double shown = std::chrono::duration<double>(Clock::now() - start).count();
    if (!painted || form.EmployeeList()->Table()->model()->rowCount() == 0) Fail("the list shows no rows");
    while (form.EmployeeList()->Model()->Reading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double whole = std::chrono::duration<double>(Clock::now() - start).count();
    if (form.EmployeeList()->Model()->Roster().Total() != form.EmployeeList()->Model()->Roster().Expected())
        Fail("the list was not read whole");
    return {shown, whole};
}

void CloseList(TForm1& form) {
    form.EmployeeList()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (form.EmployeeList()) Fail("the list window stayed");
}

}  // namespace

int main(int argc, char** argv) {
    KeepHeapBetweenPrintedPages();  // as the program does: the print case measures it
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    InstallFontSubstitutes();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) Fail("usage: see the comment at the top of bench_commands.cpp");
    const std::string& command = args[0];
    const QString file = QString::fromStdString(args[1]);

    if (command == "make" && args.size() == 4) {
        const long count = std::stol(args[2]);
        std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
        for (long i = 0; i < count; ++i) {
            const TEmpleado e = MakeEmployee(i, i == count - 1 ? args[3] : std::string());
            out.write(reinterpret_cast<const char*>(&e), sizeof e);
        }
        return out.good() ? 0 : 1;
    }
    if (command == "find" && args.size() == 4) {
        Program p(file);
        p.Press(Control<TSpeedButton>(p.form, "SpeedButton5"));
        const int reps = std::stoi(args[3]);
        std::vector<double> times;
        for (int r = 0; r <= reps; ++r) {  // the first run warms up
            p.form.Button4Click();
            p.form.TypedName()->setText(QString::fromStdString(args[2]));
            const double t = Seconds([&] { p.form.CommitButton()->click(); });
            p.CheckNoNotice("find");
            if (p.form.CommitButton()->isEnabled()) Fail("find did not find the employee");
            if (r > 0) times.push_back(t);
        }
        Report(Median(times));
        return 0;
    }
    if (command == "delete" && args.size() == 3) {
        // Each run deletes from a fresh copy, so the data file itself is never
        // changed, even by a run that stops half-way.
        const int reps = std::stoi(args[2]);
        const QString work = file + QStringLiteral(".work");
        TEmpleado first;
        {
            std::ifstream in(args[1], std::ios::binary);
            in.read(reinterpret_cast<char*>(&first), sizeof first);
        }
        std::vector<double> times;
        for (int r = 0; r <= reps; ++r) {
            QFile::remove(work);
            if (!QFile::copy(file, work)) Fail("cannot copy the data file");
            const qint64 sizeBefore = QFile(work).size();
            {
                Program p(work);
                p.Press(Control<TSpeedButton>(p.form, "SpeedButton6"));
                p.form.TypedName()->setText(QString::fromStdString(first.Nombre.Text()));
                // The copy just made is written out first, so that the
                // deletion's own sync does not wait for it.
                ::sync();
                const double t = Seconds([&] { p.form.CommitButton()->click(); });
                p.CheckNoNotice("delete");
                if (r > 0) times.push_back(t);
            }
            if (QFile(work).size() != sizeBefore - static_cast<qint64>(sizeof first)) Fail("delete removed no record");
        }
        QFile::remove(work);
        Report(Median(times));
        return 0;
    }
    if ((command == "add" || command == "modify") && args.size() == 3) {
        // On a copy, made once: the data file itself never changes. Only the
        // commit is timed (for modify, the save after the employee was found).
        const int reps = std::stoi(args[2]);
        const QString work = file + QStringLiteral(".work");
        QFile::remove(work);
        if (!QFile::copy(file, work)) Fail("cannot copy the data file");
        TEmpleado last;
        {
            std::ifstream in(args[1], std::ios::binary);
            in.seekg(-static_cast<std::streamoff>(sizeof last), std::ios::end);
            in.read(reinterpret_cast<char*>(&last), sizeof last);
        }
        const qint64 sizeBefore = QFile(work).size();
        std::vector<double> times;
        {
            Program p(work);
            if (command == "add") {
                p.Press(Control<TSpeedButton>(p.form, "SpeedButton3"));
            } else {
                p.Press(Control<TSpeedButton>(p.form, "SpeedButton7"));
                p.form.TypedName()->setText(QString::fromStdString(last.Nombre.Text()));
                p.form.CommitButton()->click();
                p.CheckNoNotice("modify, find");
            }
            ::sync();  // the copy is on the disk before the first timed sync
            for (int r = 0; r <= reps; ++r) {
                if (command == "add") p.form.TypedName()->setText(QStringLiteral("Nuevo %1").arg(r));
                Control<QLineEdit>(p.form, "Edit11")->setText(QString::number(100 + r));
                const double t = Seconds([&] { p.form.CommitButton()->click(); });
                p.CheckNoNotice(command.c_str());
                if (r > 0) times.push_back(t);
            }
        }
        const qint64 grown = QFile(work).size() - sizeBefore;
        if (grown != (command == "add" ? (reps + 1) * static_cast<qint64>(sizeof last) : 0))
            Fail(command + " changed the file's size by " + std::to_string(grown));
        QFile::remove(work);
        Report(Median(times));
        return 0;
    }
    if (command == "browse" && args.size() == 3) {
        Program p(file);
        p.Press(Control<TSpeedButton>(p.form, "SpeedButton4"));
        const int presses = std::stoi(args[2]);
        Control<QPushButton>(p.form, "Button3")->click();  // warm-up
        Control<QPushButton>(p.form, "Button5")->click();
        std::vector<double> times;
        for (int r = 0; r < presses; ++r)
            times.push_back(Seconds([&] { Control<QPushButton>(p.form, "Button3")->click(); }));
        p.CheckNoNotice("browse");
        Report(Median(times));
        return 0;
    }
    if (command == "print" && args.size() == 4) {
        Program p(file);
        p.dialogs.pdfPath = QString::fromStdString(args[2]);
        p.Press(Control<TSpeedButton>(p.form, "SpeedButton8"));
        const int reps = std::stoi(args[3]);
        std::vector<double> times;
        for (int r = 0; r <= reps; ++r) {
            const double t = Seconds([&] { Control<QPushButton>(p.form, "Button9")->click(); });
            p.CheckNoNotice("print");
            if (r > 0) times.push_back(t);
        }
        Report(Median(times));
        return 0;
    }
    if (command == "lines" && args.size() == 3) {
        // The same document the print command sends to the printer, one
        // line of text each in Latin-1 (enscript's input encoding), for the peer.
        ProgramState state;
        state.Archivo.Bind(args[1]);
        state.Archivo.Reopen();
        std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
        WriteListing(state, [&out](const QString& line) { out << line.toLatin1().toStdString() << '\n'; });
        state.Archivo.Close();
        return out.good() ? 0 : 1;
    }
    if (command == "list" && args.size() == 4) {
        Program p(file);
        const int reps = std::stoi(args[3]);
        std::vector<double> opens, wholes, keystrokes, sorts;
        for (int r = 0; r <= reps; ++r) {  // the first run warms up
            const auto [shown, whole] = OpenList(p.form);
            if (r > 0) opens.push_back(shown);
            if (r > 0) wholes.push_back(whole);
            if (r < reps) CloseList(p.form);
        }
        EmployeeListWindow* list = p.form.EmployeeList();
        PaintWatch watch(list->Table()->viewport());
        const QString letter = QString::fromStdString(args[2]).left(1);
        for (int r = 0; r <= reps; ++r) {
            list->SearchBox()->clear();
            QCoreApplication::processEvents();
            const double t = watch.SecondsToPaint([&] { list->SearchBox()->setText(letter); });
            if (r > 0) keystrokes.push_back(t);
        }
        list->SearchBox()->clear();
        for (int r = 0; r <= reps; ++r) {
            const double t = watch.SecondsToPaint([&] { list->Table()->sortByColumn(1, Qt::AscendingOrder); });
            if (r > 0) sorts.push_back(t);
        }
        std::printf("%.6f %.6f %.6f %ld %.6f\n", Median(opens), Median(keystrokes), Median(sorts), PeakKiB(),
                    Median(wholes));
        return 0;
    }
    Fail("unknown command " + command);
}
