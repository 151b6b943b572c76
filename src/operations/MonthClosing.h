#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Closing a month: the month kept in a folder beside the data file, then,
// if asked, the next month started (hours and advances back to zero).
//
// The kept month, `<name>-meses/AAAA-MM/` beside `<name>.orv`, holds
// empleados.orv (the data file byte for byte), the documents the caller
// writes (the listing, the totals, the slips) and SHA256SUMS, in the format
// `sha256sum -c` reads, over all of them. Its files are read-only (the data
// file's mode without write bits). It is built under a temporary name and
// renamed into place once every file in it is synced (StagedFolder), so a
// month folder is always whole.
//
// The data file is held open as a writer from the copy to the end: no change
// slips in between, and a reader sees it before or after, never half. The
// reset is one durable change through the journal: Horas Comunes, Horas
// Extras and Adelantos Pedidos become 0 in every record, every other byte
// stays.
//
// Invariant for an interrupted run: a month kept for a reset that has not
// happened yet holds the marker PendingResetMarker (outside SHA256SUMS),
// made before the folder takes its name and removed once the reset is
// durable. A month whose kept copy equals the data file byte for byte and
// that holds the marker was cut between the two steps: closing it again
// finishes the reset. Any other month already kept is refused.

inline constexpr char PendingResetMarker[] = ".nuevo-mes-pendiente";

// "AAAA-MM", month 01 to 12.
bool IsMonthName(const std::string& month);
// `<folder>/<name>-meses` for `<folder>/<name>.orv` (any extension).
std::string MonthsFolderOf(const std::string& dataFile);

// Writes the month's documents into `folder` (the month's temporary folder)
// from `keptCopy` (the data file's copy in it); throws on failure.
using MonthDocumentsWriter = std::function<void(const std::string& keptCopy, const std::string& folder)>;

struct MonthClosing {
    std::string folder;          // the month's folder
    std::int64_t employees = 0;  // records kept
    bool kept = false;           // the month was kept by this run
    bool reset = false;          // the next month was started by this run
};

// Closes `month` of `dataFile`. Throws Exception("El mes AAAA-MM ya está
// cerrado") for a month already kept (except the case above), EInOutError
// naming the file whose call failed; a failure leaves no month folder and
// the data file as it was, or the month kept whole and the data file as it
// was (the reset failed: closing again finishes it).
MonthClosing CloseMonth(const std::string& dataFile, const std::string& month, bool startNextMonth,
                        const MonthDocumentsWriter& writeDocuments);

// A kept month as `meses` lists it.
struct KeptMonth {
    std::string month;
    std::string folder;
    std::int64_t employees = -1;        // -1: empleados.orv cannot be read
    std::string liquido;                // total net pay, as the totals give it
    std::vector<std::string> problems;  // Spanish: "falta recibos/001 Ana.pdf", "alterado: planilla.pdf"
};
// The months kept beside `dataFile`, in order, each checked against its
// SHA256SUMS.
std::vector<KeptMonth> KeptMonths(const std::string& dataFile);
