#include "sheets/zip/ZipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include "data/Errors.h"
#include "data/FileSystem.h"
#include "data/RecordFile.h"

// A descriptor and its position, read and written with PRead and PWrite.
struct ZipReader::Io {
    int fd = -1;
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    int error = 0;  // errno of the first failure
};
struct ZipWriter::Io : ZipReader::Io {};

namespace {

using Io = ZipReader::Io;

voidpf OpenIo(voidpf, const void* io, int) { return const_cast<void*>(io); }

uLong ReadIo(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* io = static_cast<Io*>(stream);
    uLong done = 0;
    while (done < size) {
        const ssize_t got = CurrentFileSystem().PRead(io->fd, static_cast<char*>(buffer) + done, size - done,
                                                      static_cast<off_t>(io->position));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) io->error = io->error ? io->error : errno;
        if (got <= 0) break;
        done += static_cast<uLong>(got);
        io->position += static_cast<std::uint64_t>(got);
    }
    return done;
}

uLong WriteIo(voidpf, voidpf stream, const void* buffer, uLong size) {
    auto* io = static_cast<Io*>(stream);
    uLong done = 0;
    while (done < size) {
        const ssize_t wrote = CurrentFileSystem().PWrite(io->fd, static_cast<const char*>(buffer) + done, size - done,
                                                         static_cast<off_t>(io->position));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            io->error = io->error ? io->error : (wrote < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<uLong>(wrote);
        io->position += static_cast<std::uint64_t>(wrote);
        if (io->position > io->size) io->size = io->position;
    }
    return done;
}

ZPOS64_T TellIo(voidpf, voidpf stream) { return static_cast<Io*>(stream)->position; }

long SeekIo(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* io = static_cast<Io*>(stream);
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: io->position = offset; break;
        case ZLIB_FILEFUNC_SEEK_CUR: io->position += offset; break;
        case ZLIB_FILEFUNC_SEEK_END: io->position = io->size + offset; break;
        default: return -1;
    }
    return 0;
}

int CloseIo(voidpf, voidpf) { return 0; }

int ErrorIo(voidpf, voidpf stream) { return static_cast<Io*>(stream)->error; }

zlib_filefunc64_def Functions() {
    zlib_filefunc64_def f{};
    f.zopen64_file = OpenIo;
    f.zread_file = ReadIo;
    f.zwrite_file = WriteIo;
    f.ztell64_file = TellIo;
    f.zseek64_file = SeekIo;
    f.zclose_file = CloseIo;
    f.zerror_file = ErrorIo;
    return f;
}

}  // namespace

ZipReader::ZipReader(const std::string& path) : io_(new Io) {
    FileSystem& fs = CurrentFileSystem();
    io_->fd = fs.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (io_->fd < 0) {
        const int error = errno;
        delete io_;
        throw EInOutError(InOutCodeForPath(error, path));
    }
    struct stat info {};
    if (fs.FStat(io_->fd, &info) == 0) io_->size = static_cast<std::uint64_t>(info.st_size);
    zlib_filefunc64_def functions = Functions();
    zip_ = unzOpen2_64(io_, &functions);
    if (!zip_) {
        const int error = io_->error;
        fs.Close(io_->fd);
        delete io_;
        if (error) throw EInOutError(InOutCodeFor(error));
        throw Exception("no es una planilla: su contenido no es un archivo zip");
    }
}

ZipReader::~ZipReader() {
    if (entryOpen_) unzCloseCurrentFile(zip_);
    unzClose(zip_);
    CurrentFileSystem().Close(io_->fd);
    delete io_;
}

void ZipReader::Fail(int result) {
    if (io_->error) throw EInOutError(InOutCodeFor(io_->error));
    throw Exception("la planilla está dañada (zip: error " + std::to_string(result) + ")");
}

bool ZipReader::Has(const std::string& name) { return unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK; }

void ZipReader::Open(const std::string& name) {
    if (entryOpen_) unzCloseCurrentFile(zip_);
    entryOpen_ = false;
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) throw Exception("no es una planilla: le falta «" + name + "»");
    const int result = unzOpenCurrentFile(zip_);
    if (result != UNZ_OK) Fail(result);
    entryOpen_ = true;
}

std::size_t ZipReader::Read(char* buffer, std::size_t size) {
    if (!entryOpen_) return 0;
    const int got = unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
    if (got < 0) Fail(got);
    if (got == 0) {
        // The entry's checksum is only compared when it is closed, after its
        // last byte: bytes that inflate cleanly but are not the ones stored
        // are refused there.
        entryOpen_ = false;
        const int closed = unzCloseCurrentFile(zip_);
        if (closed == UNZ_CRCERROR)
            throw Exception("la planilla está dañada: su contenido no coincide con su suma de control (CRC)");
        if (closed != UNZ_OK) Fail(closed);
    }
    return static_cast<std::size_t>(got);
}

void ZipReader::ReadToEnd() {
    char buffer[1 << 16];
    while (Read(buffer, sizeof buffer) > 0) {}
}

std::string ZipReader::ReadAll(const std::string& name) {
    Open(name);
    std::string all;
    char buffer[1 << 16];
    while (const std::size_t got = Read(buffer, sizeof buffer)) all.append(buffer, got);
    return all;
}

ZipWriter::ZipWriter(int fd) : io_(new Io) {
    io_->fd = fd;
    zlib_filefunc64_def functions = Functions();
    zip_ = zipOpen2_64(io_, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip_) {
        delete io_;
        throw EInOutError(InOutCode::DeviceError);
    }
}

ZipWriter::~ZipWriter() {
    if (zip_) zipClose(zip_, nullptr);
    delete io_;
}

void ZipWriter::Fail(int result) {
    throw EInOutError(io_->error ? InOutCodeFor(io_->error) : (result == ZIP_ERRNO ? InOutCode::DeviceError : 1000));
}

void ZipWriter::Add(const std::string& name, bool deflate) {
    if (entryOpen_) {
        const int closed = zipCloseFileInZip(zip_);
        entryOpen_ = false;
        if (closed != ZIP_OK) Fail(closed);
    }
    // Dated now, as any file written now.
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    const int result =
        zipOpenNewFileInZip3_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
                                deflate ? 1 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0);
    if (result != ZIP_OK) Fail(result);
    entryOpen_ = true;
}

void ZipWriter::Write(std::string_view bytes) {
    const int result = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (result != ZIP_OK || io_->error) Fail(result);
}

void ZipWriter::Close() {
    if (entryOpen_) {
        const int closed = zipCloseFileInZip(zip_);
        entryOpen_ = false;
        if (closed != ZIP_OK) Fail(closed);
    }
    const int result = zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (result != ZIP_OK || io_->error) Fail(result);
}
