#include "sheets/zip/ZipArchive.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>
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

// The open entry. minizip finds it and checks its local header; its bytes
// as stored are read here, large reads straight from the file, and
// inflated by ISA-L, which, with its checksum, takes about a third of
// zlib's time: a sheet of a million rows inflates to more than a gigabyte,
// and zlib was a quarter of the time of its import.
struct ZipReader::Entry {
    bool deflated = false;
    std::uint32_t crc = 0;  // as the zip's directory gives them
    std::uint64_t size = 0;
    std::uint64_t at = 0;             // where its unread stored bytes start
    std::uint64_t left = 0;           // and how many there are
    std::uint64_t out = 0;            // bytes given so far
    std::uint32_t storedCrc = 0;      // of a stored entry's bytes so far
    std::vector<std::uint8_t> input;  // read, not yet inflated: [next_in, +avail_in)
    inflate_state inflater{};
};

// A deflated entry being written: ISA-L at its level 1 deflates about four
// times as fast as zlib at its fastest, which took three quarters of the
// time of an exportar to .xlsx. minizip writes the bytes as they come out.
struct ZipWriter::Deflater {
    isal_zstream stream{};
    std::vector<std::uint8_t> level = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    std::vector<std::uint8_t> output = std::vector<std::uint8_t>(1 << 18);
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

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
    if (entry_) unzCloseCurrentFile(zip_);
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
    if (entry_) unzCloseCurrentFile(zip_);
    entry_.reset();
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) throw Exception("no es una planilla: le falta «" + name + "»");
    unz_file_info64 info{};
    int result = unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) Fail(result);
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        throw Exception("la planilla está dañada (zip: «" + name + "» está comprimido de un modo que no se lee aquí)");
    // Raw: minizip reads the local header and then the bytes as stored.
    int method = 0;
    int level = 0;
    result = unzOpenCurrentFile2(zip_, &method, &level, 1);
    if (result != UNZ_OK) Fail(result);
    entry_ = std::make_unique<Entry>();
    entry_->deflated = method == Z_DEFLATED;
    entry_->crc = static_cast<std::uint32_t>(info.crc);
    entry_->size = info.uncompressed_size;
    entry_->at = unzGetCurrentFileZStreamPos64(zip_);
    entry_->left = info.compressed_size;
    if (entry_->deflated) {
        entry_->input.resize(1 << 18);
        isal_inflate_init(&entry_->inflater);
        entry_->inflater.crc_flag = ISAL_GZIP_NO_HDR;  // raw deflate; the CRC-32 of what comes out
    }
}

std::size_t ZipReader::Read(char* buffer, std::size_t size) {
    if (!entry_ || size == 0) return 0;
    Entry& entry = *entry_;
    const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1 << 30));
    std::size_t got = 0;
    std::uint32_t crc = 0;
    if (!entry.deflated) {
        got = ReadStored(buffer, limit);
        entry.storedCrc = crc32_gzip_refl(entry.storedCrc, reinterpret_cast<unsigned char*>(buffer), got);
        crc = entry.storedCrc;
    } else {
        inflate_state& z = entry.inflater;
        z.next_out = reinterpret_cast<std::uint8_t*>(buffer);
        z.avail_out = limit;
        // Until some bytes come out or the stream ends: a stretch of input
        // may only fill the inflater's window. The inflater may also hold
        // bytes it has not given yet: with no more input it is still asked
        // for them, and the entry is cut short only when it then gives
        // nothing and has not reached the stream's end.
        while (z.avail_out == limit && z.block_state != ISAL_BLOCK_FINISH) {
            if (z.avail_in == 0 && entry.left > 0) {
                z.avail_in = static_cast<std::uint32_t>(
                    ReadStored(reinterpret_cast<char*>(entry.input.data()), entry.input.size()));
                z.next_in = entry.input.data();
            }
            if (isal_inflate(&z) != ISAL_DECOMP_OK)
                throw Exception("la planilla está dañada: su contenido no se puede descomprimir");
            if (z.avail_out == limit && z.block_state != ISAL_BLOCK_FINISH && z.avail_in == 0 && entry.left == 0)
                throw Exception("la planilla está dañada: su contenido termina antes de tiempo");
        }
        got = limit - z.avail_out;
        crc = z.crc;
    }
    entry.out += got;
    if (entry.out > entry.size) throw Exception("la planilla está dañada: su contenido es más largo de lo que dice");
    if (got == 0) {
        // The last byte is known only here: what inflated cleanly but is not
        // the bytes stored (length or checksum) is refused.
        if (entry.out != entry.size || crc != entry.crc)
            throw Exception("la planilla está dañada: su contenido no coincide con su suma de control (CRC)");
        const int closed = unzCloseCurrentFile(zip_);
        entry_.reset();
        if (closed != UNZ_OK) Fail(closed);
    }
    return got;
}

std::size_t ZipReader::ReadStored(char* buffer, std::size_t size) {
    Entry& entry = *entry_;
    const auto wanted = static_cast<uLong>(std::min<std::uint64_t>(size, entry.left));
    io_->position = entry.at;
    const uLong got = ReadIo(nullptr, io_, buffer, wanted);
    if (got < wanted) {
        if (io_->error) throw EInOutError(InOutCodeFor(io_->error));
        throw Exception("la planilla está dañada: su contenido termina antes de tiempo");
    }
    entry.at += got;
    entry.left -= got;
    return got;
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

void ZipWriter::CloseEntry() {
    if (!entryOpen_) return;
    entryOpen_ = false;
    if (!deflater_) {
        const int closed = zipCloseFileInZip(zip_);
        if (closed != ZIP_OK) Fail(closed);
        return;
    }
    deflater_->stream.end_of_stream = 1;
    while (deflater_->stream.internal_state.state != ZSTATE_END) WriteDeflated();
    const int closed = zipCloseFileInZipRaw64(zip_, deflater_->size, deflater_->crc);
    deflater_.reset();
    if (closed != ZIP_OK) Fail(closed);
}

void ZipWriter::WriteDeflated() {
    isal_zstream& z = deflater_->stream;
    z.next_out = deflater_->output.data();
    z.avail_out = static_cast<std::uint32_t>(deflater_->output.size());
    if (isal_deflate(&z) != COMP_OK) throw EInOutError(InOutCode::DeviceError);
    const auto made = static_cast<unsigned>(deflater_->output.size() - z.avail_out);
    if (made == 0) return;
    const int result = zipWriteInFileInZip(zip_, deflater_->output.data(), made);
    if (result != ZIP_OK || io_->error) Fail(result);
}

void ZipWriter::Add(const std::string& name, bool deflate) {
    CloseEntry();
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
    // A deflated entry is written raw: its bytes come deflated already.
    const int result = zipOpenNewFileInZip3_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                               deflate ? Z_DEFLATED : 0, deflate ? 1 : 0, deflate ? 1 : 0, -MAX_WBITS,
                                               DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0);
    if (result != ZIP_OK) Fail(result);
    entryOpen_ = true;
    if (deflate) {
        deflater_ = std::make_unique<Deflater>();
        isal_zstream& z = deflater_->stream;
        isal_deflate_init(&z);
        z.level = 1;
        z.level_buf = deflater_->level.data();
        z.level_buf_size = static_cast<std::uint32_t>(deflater_->level.size());
    }
}

void ZipWriter::Write(std::string_view bytes) {
    if (!deflater_) {
        const int result = zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
        if (result != ZIP_OK || io_->error) Fail(result);
        return;
    }
    Deflater& deflater = *deflater_;
    deflater.crc = crc32_gzip_refl(deflater.crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    deflater.size += bytes.size();
    isal_zstream& z = deflater.stream;
    while (!bytes.empty()) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 1 << 30));
        z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
        z.avail_in = piece;
        while (z.avail_in > 0) WriteDeflated();
        bytes.remove_prefix(piece);
    }
}

void ZipWriter::Close() {
    CloseEntry();
    const int result = zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (result != ZIP_OK || io_->error) Fail(result);
}
