#include "operations/MonthClosing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/Posix.h"
#include "data/RecordFile.h"
#include "data/TEmpleado.h"
#include "operations/PayTotals.h"
#include "operations/Sha256.h"
#include "operations/StagedFolder.h"

namespace {

// Bytes copied or compared at a time: two pieces of this size stay in the
// processor's cache between the read and the write or the comparison, which
// made comparing two copies of a large file four times as fast as a
// megabyte at a time.
constexpr std::size_t CopyPiece = 64 << 10;

[[noreturn]] void Fail(const std::string& path) { throw EInOutError(InOutCodeFor(errno), path); }

bool Exists(const std::string& path) {
    struct stat info {};
    if (CurrentFileSystem().Stat(path.c_str(), &info) == 0) return true;
    if (errno != ENOENT) Fail(path);
    return false;
}

// Writes all of `bytes` at `at` of `fd`.
void WriteAll(int fd, const char* bytes, std::size_t size, off_t at, const std::string& path) {
    FileSystem& fs = CurrentFileSystem();
    while (size > 0) {
        const ssize_t done = fs.PWrite(fd, bytes, size, at);
        if (done <= 0) {
            if (done == 0) errno = ENOSPC;
            Fail(path);
        }
        bytes += done, size -= std::size_t(done), at += done;
    }
}

// A new file at `to` with the bytes of `from` (or `bytes`), synced.
void WriteNewFile(const std::string& to, const std::string* from, const std::string& bytes = {}) {
    FileSystem& fs = CurrentFileSystem();
    const int out = fs.Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) Fail(to);
    struct Closer {
        int fd;
        bool closed = false;
        ~Closer() {
            if (!closed) CurrentFileSystem().Close(fd);
        }
    } outCloser{out};
    if (from) {
        const int in = fs.Open(from->c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (in < 0) Fail(*from);
        Closer inCloser{in};
        std::vector<char> buffer(CopyPiece);
        for (off_t at = 0;;) {
            const ssize_t got = fs.PRead(in, buffer.data(), buffer.size(), at);
            if (got < 0) Fail(*from);
            if (got == 0) break;
            WriteAll(out, buffer.data(), std::size_t(got), at, to);
            at += got;
        }
    } else {
        WriteAll(out, bytes.data(), bytes.size(), 0, to);
    }
    if (fs.Sync(out) != 0) Fail(to);
    outCloser.closed = true;
    if (fs.Close(out) != 0) Fail(to);
}

// The files under `folder`, as paths relative to it, in order.
void ListFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& files) {
    FileSystem& fs = CurrentFileSystem();
    std::vector<std::string> names;
    if (!fs.ListFolder((folder + prefix).c_str(), names)) Fail(folder + prefix);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (prefix.empty() && name == PendingResetMarker) continue;
        const std::string relative = prefix.empty() ? name : prefix.substr(1) + "/" + name;
        struct stat info {};
        if (fs.Stat((folder + "/" + relative).c_str(), &info) != 0) Fail(folder + "/" + relative);
        if (S_ISDIR(info.st_mode))
            ListFiles(folder, "/" + relative, files);
        else
            files.push_back(relative);
    }
}

// Made read-only (`mode`), and its SHA-256 (empty unless `hash`), in one
// opening of the file: a month holds a slip per employee.
std::string MakeReadOnly(const std::string& path, mode_t mode, bool hash) {
    FileSystem& fs = CurrentFileSystem();
    const Descriptor fd(fs.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!fd.valid()) Fail(path);
    std::string digest = hash ? Sha256OfOpenFile(fd.get(), path) : std::string();
    if (fs.FChangeMode(fd.get(), mode) != 0) Fail(path);
    return digest;
}

// Whether the two files hold the same bytes, read a piece at a time.
bool SameBytes(const std::string& a, const std::string& b) {
    FileSystem& fs = CurrentFileSystem();
    const int fa = fs.Open(a.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fa < 0) Fail(a);
    const int fb = fs.Open(b.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fb < 0) {
        const int error = errno;
        fs.Close(fa);
        errno = error;
        Fail(b);
    }
    std::vector<char> ba(CopyPiece), bb(CopyPiece);
    bool same = true;
    int failed = 0;
    std::string failedPath;
    for (off_t at = 0; same;) {
        const ssize_t ga = fs.PRead(fa, ba.data(), ba.size(), at);
        const ssize_t gb = ga < 0 ? 0 : fs.PRead(fb, bb.data(), bb.size(), at);
        if (ga < 0 || gb < 0) {
            failed = errno;
            failedPath = ga < 0 ? a : b;
            break;
        }
        same = ga == gb && std::memcmp(ba.data(), bb.data(), std::size_t(ga)) == 0;
        if (ga == 0) break;
        at += ga;
    }
    fs.Close(fa);
    fs.Close(fb);
    if (failed) throw EInOutError(InOutCodeFor(failed), failedPath);
    return same;
}

// Hours and advances to zero in every record, as one durable change of
// `archivo` (open as a writer, and holding the bytes of the kept copy).
// Up to 1,024 records the journal keeps the whole records, before and after,
// which it compares byte for byte when a cut change is found. From there on
// it would keep the after bytes of the first 1,024 alone and cost the whole
// file again in journal writes, syncs and its removal; it keeps instead the
// three fields, which lie side by side (18 bytes a record), and a checksum
// of every other byte.
void StartNextMonth(TRecordFile& archivo, const std::string& keptCopy) {
    constexpr std::int64_t WholeRecordsUpTo = 1024;
    constexpr std::size_t From = offsetof(TEmpleado, HorasComunes);
    constexpr std::size_t To = offsetof(TEmpleado, AdelantosPedidos) + sizeof(Real48);
    static_assert(offsetof(TEmpleado, HorasExtras) == From + sizeof(Real48) &&
                  offsetof(TEmpleado, AdelantosPedidos) == From + 2 * sizeof(Real48));
    const std::int64_t count = archivo.RecordCount();
    archivo.Seek(0);
    if (count > WholeRecordsUpTo) {
        static constexpr char Zero[To - From] = {};  // a six-byte real of 0 is all zeros
        archivo.SetFieldDurably(count, From, To, Zero);
        return;
    }
    TRecordFile kept;
    kept.Bind(keptCopy);
    kept.ReopenForReading();
    std::int64_t next = 0;
    archivo.WriteDurably(count, [&](TEmpleado& e) {
        kept.Seek(next++);
        kept.ReadRecord(e);
        e.HorasComunes = Real48{};
        e.HorasExtras = Real48{};
        e.AdelantosPedidos = Real48{};
    });
    kept.Close();
}

void RemovePendingMarker(const std::string& monthFolder) {
    FileSystem& fs = CurrentFileSystem();
    const std::string marker = monthFolder + "/" + PendingResetMarker;
    if (fs.Unlink(marker.c_str()) != 0) Fail(marker);
    if (fs.SyncFolder(monthFolder.c_str()) != 0) Fail(monthFolder);
}

}  // namespace

bool IsMonthName(const std::string& month) {
    if (month.size() != 7 || month[4] != '-') return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (month[i] < '0' || month[i] > '9') return false;
    const int number = (month[5] - '0') * 10 + (month[6] - '0');
    return number >= 1 && number <= 12;
}

std::string MonthsFolderOf(const std::string& dataFile) {
    std::string stem = dataFile;
    const std::size_t slash = stem.rfind('/');
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) stem.resize(dot);
    return stem + "-meses";
}

MonthClosing CloseMonth(const std::string& dataFile, const std::string& month, bool startNextMonth,
                        const MonthDocumentsWriter& writeDocuments) {
    FileSystem& fs = CurrentFileSystem();
    MonthClosing result;
    // Held as a writer to the end: nothing changes it between the copy and the reset.
    TRecordFile archivo;
    archivo.Bind(dataFile);
    archivo.Reopen();
    result.employees = archivo.RecordCount();
    const std::string months = MonthsFolderOf(dataFile);
    result.folder = months + "/" + month;

    if (Exists(result.folder)) {
        const std::string keptCopy = result.folder + "/empleados.orv";
        const bool pending = Exists(result.folder + "/" + PendingResetMarker);
        if (!(startNextMonth && pending && SameBytes(keptCopy, dataFile)))
            throw Exception("El mes " + month + " ya está cerrado");
        StartNextMonth(archivo, keptCopy);
        result.reset = true;
        RemovePendingMarker(result.folder);
        archivo.Close();
        return result;
    }
    // The listing and the slips of an empty file are refused: so is its month.
    if (result.employees == 0) throw Exception("El Archivo esta vacío, no hay nada que cerrar");
    if (!Exists(months)) {
        if (fs.MakeFolder(months.c_str(), 0777) != 0 && errno != EEXIST) Fail(months);
        if (fs.SyncFolder(ParentFolder(months).c_str()) != 0) Fail(ParentFolder(months));
    }

    struct stat dataInfo {};
    if (fs.Stat(dataFile.c_str(), &dataInfo) != 0) Fail(dataFile);
    const mode_t readOnly = dataInfo.st_mode & 07555;
    {
        StagedFolder staged(result.folder);
        const std::string& folder = staged.Staging();
        const std::string keptCopy = folder + "/empleados.orv";
        WriteNewFile(keptCopy, &dataFile);
        writeDocuments(keptCopy, folder);
        std::vector<std::string> files;
        ListFiles(folder, "", files);
        std::string sums;
        for (const std::string& file : files)
            sums += MakeReadOnly(folder + "/" + file, readOnly, true) + "  " + file + "\n";
        WriteNewFile(folder + "/SHA256SUMS", nullptr, sums);
        MakeReadOnly(folder + "/SHA256SUMS", readOnly, false);
        if (startNextMonth) WriteNewFile(folder + "/" + PendingResetMarker, nullptr);
        staged.Commit();
    }
    result.kept = true;
    if (startNextMonth) {
        StartNextMonth(archivo, result.folder + "/empleados.orv");
        result.reset = true;
        RemovePendingMarker(result.folder);
    }
    archivo.Close();
    return result;
}

std::vector<KeptMonth> KeptMonths(const std::string& dataFile) {
    FileSystem& fs = CurrentFileSystem();
    const std::string months = MonthsFolderOf(dataFile);
    std::vector<KeptMonth> kept;
    std::vector<std::string> names;
    if (!fs.ListFolder(months.c_str(), names)) {
        if (errno == ENOENT) return kept;
        Fail(months);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!IsMonthName(name)) continue;
        KeptMonth month;
        month.month = name;
        month.folder = months + "/" + name;
        try {
            TRecordFile copy;
            copy.Bind(month.folder + "/empleados.orv");
            copy.ReopenForReading();
            const PayTotals totals = ComputePayTotals(copy);
            copy.Close();
            month.employees = totals.employees;
            month.liquido = totals.liquido.Text();
        } catch (const std::exception&) {
            month.employees = -1;
        }
        // SHA256SUMS: "<64 hex>  <name>" a line.
        const std::string sumsPath = month.folder + "/SHA256SUMS";
        std::string sums;
        const int fd = fs.Open(sumsPath.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0) {
            month.problems.push_back("falta SHA256SUMS");
        } else {
            char buffer[65536];
            for (off_t at = 0;;) {
                const ssize_t got = fs.PRead(fd, buffer, sizeof buffer, at);
                if (got <= 0) break;
                sums.append(buffer, std::size_t(got));
                at += got;
            }
            fs.Close(fd);
        }
        std::size_t start = 0;
        while (start < sums.size()) {
            std::size_t end = sums.find('\n', start);
            if (end == std::string::npos) end = sums.size();
            const std::string line = sums.substr(start, end - start);
            start = end + 1;
            if (line.size() < 67 || line.compare(64, 2, "  ") != 0) {
                month.problems.push_back("SHA256SUMS ilegible");
                continue;
            }
            const std::string file = line.substr(66);
            struct stat info {};
            if (fs.Stat((month.folder + "/" + file).c_str(), &info) != 0) {
                month.problems.push_back("falta " + file);
                continue;
            }
            std::string digest;
            try {
                digest = Sha256OfFile(month.folder + "/" + file);
            } catch (const std::exception&) {
                month.problems.push_back("ilegible: " + file);
                continue;
            }
            if (digest != line.substr(0, 64)) month.problems.push_back("alterado: " + file);
        }
        kept.push_back(std::move(month));
    }
    return kept;
}
