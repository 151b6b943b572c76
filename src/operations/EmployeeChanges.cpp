#include "operations/EmployeeChanges.h"
#include <optional>
#include <stdexcept>
#include "operations/FailedFile.h"

namespace {

// `failure` with the file whose call failed, as `witness` saw it.
EInOutError Named(const EInOutError& failure, const FailedFileWitness& witness, const TRecordFile& archivo) {
    EInOutError named = failure;
    if (named.Path.empty()) named.Path = witness.FileOf(failure, archivo.name());
    return named;
}

// Runs `change` with every failure of a file named; a failure other than a
// file's passes through.
template <typename Change>
void NamingTheFile(const TRecordFile& archivo, const Change& change) {
    const FailedFileWitness witness;
    try {
        change(witness);
    } catch (EChangeFailed&) {
        throw;  // named where it was made
    } catch (const EInOutError& e) {
        throw Named(e, witness, archivo);
    }
}

// The records past `count` are cut off again, durably; false when they
// cannot be.
bool TakeBackTo(TRecordFile& archivo, std::int64_t count) {
    try {
        archivo.Reopen();
        archivo.Seek(count);
        archivo.TruncateDurably();
    } catch (...) {
        return false;
    }
    // Cut off and synced: the close only ends the handle.
    try {
        archivo.Close();
    } catch (...) {}
    return true;
}

// Whether the records past `count` are in the file after all (the append
// wrote them and only clearing its journal failed).
bool StoredPast(TRecordFile& archivo, std::int64_t count) {
    try {
        return archivo.state() == TRecordFile::State::Open && archivo.RecordCount() > count;
    } catch (...) {
        return false;
    }
}

// The policy for an append of records at the end: all or nothing, and
// confirmed by the close or taken back out.
void AppendWithPolicy(TRecordFile& archivo, const std::function<void(TRecordFile&)>& append) {
    NamingTheFile(archivo, [&](const FailedFileWitness& witness) {
        const std::int64_t count = archivo.RecordCount();
        try {
            append(archivo);
        } catch (const EInOutError& e) {
            throw EChangeFailed(Named(e, witness, archivo), StoredPast(archivo, count));
        }
        try {
            archivo.Close();
        } catch (const EInOutError& e) {
            const EInOutError named = Named(e, witness, archivo);
            throw EChangeFailed(named, !TakeBackTo(archivo, count));
        }
    });
}

}  // namespace

void AppendEmployee(TRecordFile& archivo, const TEmpleado& employee) {
    AppendWithPolicy(archivo, [&](TRecordFile& file) { AppendRecordsDurably(file, {employee}); });
}

void AppendImportedRows(TRecordFile& archivo, std::int64_t count, const ImportedRows& next) {
    // A source that ends early or goes on too long throws from `next`
    // itself; these catch a source that only answers.
    const auto give = [&](TEmpleado& record) {
        if (!next(record)) throw std::logic_error("the rows ended before the count checked");
    };
    const auto nothingMore = [&] {
        TEmpleado extra;
        if (next(extra)) throw std::logic_error("more rows than the count checked");
    };
    AppendWithPolicy(archivo, [&](TRecordFile& file) { AppendRecordsDurably(file, count, give, nothingMore); });
}

void ReplaceEmployee(TRecordFile& archivo, std::int64_t position, const TEmpleado& employee) {
    NamingTheFile(archivo, [&](const FailedFileWitness& witness) {
        // What the record held, to take the change back with.
        std::optional<TEmpleado> before;
        if (position < archivo.RecordCount()) {
            archivo.Seek(position);
            archivo.ReadRecord(before.emplace());
        }
        archivo.Seek(position);
        // The old record or the new one, whatever happens.
        archivo.WriteDurably({employee});
        try {
            archivo.Close();
        } catch (const EInOutError& e) {
            const EInOutError named = Named(e, witness, archivo);
            bool takenBack = false;
            if (before) {
                try {
                    archivo.Reopen();
                    archivo.Seek(position);
                    archivo.WriteDurably({*before});
                    takenBack = true;
                    archivo.Close();
                } catch (...) {}
            }
            throw EChangeFailed(named, !takenBack);
        }
    });
}
