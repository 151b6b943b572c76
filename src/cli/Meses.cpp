/*
 * Prints a table of the closed months, one row each, and turns their state into the exit code: one
 * month with a problem is enough for ExitFailed, while having no closed months at all counts as
 * success.
 */
#include "cli/Meses.h"

#include <ostream>
#include "cli/CommandFailures.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "operations/MonthClosing.h"

int Meses(const std::string& dataFile, std::ostream& out, std::ostream& err) {
    CommandFailures failures(dataFile);
    std::vector<KeptMonth> months;
    try {
        months = KeptMonths(dataFile);
    } catch (const std::exception& e) {
        return failures.Report(err, e);
    }
    if (months.empty()) {
        out << TerminalText("No hay meses cerrados en " + MonthsFolderOf(dataFile)) << '\n';
        return ExitOk;
    }
    std::size_t width = 0;
    for (const KeptMonth& m : months) width = std::max(width, m.liquido.size());
    bool allWhole = true;
    // The caption fills 14 columns, so it is padded only for wider amounts: a widest amount of 16
    // puts two spaces before it.
    out << TerminalText("Mes      Empleados  " + std::string(width > 14 ? width - 14 : 0, ' ') +
                        "Sueldo Líquido  Estado")
        << '\n';
    for (const KeptMonth& m : months) {
        std::string employees = m.employees < 0 ? "?" : std::to_string(m.employees);
        // No m.liquido is longer than width, so the unsigned subtraction that right-aligns the
        // amounts cannot wrap below zero.
        std::string line = m.month + "  " + std::string(employees.size() < 9 ? 9 - employees.size() : 0, ' ') +
                           employees + "  " + std::string(std::max<std::size_t>(width, 14) - m.liquido.size(), ' ') +
                           m.liquido + "  ";
        if (m.problems.empty()) {
            line += "íntegro";
        } else {
            allWhole = false;
            for (std::size_t i = 0; i < m.problems.size(); ++i) line += (i ? "; " : "") + m.problems[i];
        }
        out << TerminalText(line) << '\n';
    }
    return allWhole ? ExitOk : ExitFailed;
}
