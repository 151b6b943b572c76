#include "sheets/zip/ZipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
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
    int error = 0;                            // errno of the first failure
    ZipReader::Inflater* inflater = nullptr;  // while an entry is inflated by its thread
};

// The thread that inflates the open entry, and what passes between it and
// the reader. Every call to the file system stays with the reader's thread
// (the seam belongs to the program, not to a thread): the reader reads the
// compressed bytes ahead, a chunk or two, for the thread to take; the thread
// runs minizip as the reader did, through the same calls, on those bytes,
// and hands back what each read of the entry gave (its bytes, its end or its
// error) in order, a few blocks ahead.
struct ZipReader::Inflater {
    struct Chunk {
        std::uint64_t offset = 0;
        std::vector<char> bytes;
        std::uint64_t End() const { return offset + bytes.size(); }
        bool Holds(std::uint64_t at) const { return offset <= at && at < End(); }
    };
    struct Block {
        std::vector<char> bytes;
        int got = 0;  // as unzReadCurrentFile returned it
        std::size_t taken = 0;
    };
    static constexpr std::size_t ChunkSize = 1 << 19;
    static constexpr std::size_t ChunksAhead = 2;
    static constexpr std::size_t BlockSize = 1 << 18;
    static constexpr std::size_t BlocksAhead = 3;
    // Entries smaller than this are inflated as they are read, without a thread.
    static constexpr std::uint64_t ThreadedSize = 1 << 20;

    std::mutex mutex;
    std::condition_variable changed;  // for either side, whatever changed
    std::deque<Chunk> chunks;         // compressed bytes read ahead, one after the other
    bool waiting = false;             // the thread waits for the byte at `wanted`
    std::uint64_t wanted = 0;
    std::optional<std::uint64_t> endedAt;  // where a read gave less: the file's end
    bool readFailed = false;               // a read failed: the entry reads no further
    std::deque<Block> blocks;
    std::vector<std::vector<char>> spare;  // the room of blocks read, used again
    bool stop = false;
    std::thread thread;
    std::uint64_t dataEnd = 0;  // the end of the entry's compressed bytes: read ahead no further

    bool Ended(std::uint64_t at) const { return endedAt && at >= *endedAt; }

    // The reader's side: reads the bytes the thread waits for, or the chunk
    // after the last. False when there is nothing to read now.
    bool ReadAhead(std::unique_lock<std::mutex>& lock, Io& io) {
        std::uint64_t offset = 0;
        if (stop || readFailed) return false;
        if (waiting && (chunks.empty() || !chunks.front().Holds(wanted))) {
            chunks.clear();  // the thread reads elsewhere now
            endedAt.reset();
            offset = wanted;
        } else if (!chunks.empty() && chunks.size() < ChunksAhead && !Ended(chunks.back().End()) &&
                   chunks.back().End() < dataEnd) {
            offset = chunks.back().End();
        } else {
            return false;
        }
        // Up to the entry's end, or a whole chunk where the thread asks past it.
        const std::size_t size = offset < dataEnd
                                     ? static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, dataEnd - offset))
                                     : ChunkSize;
        Chunk chunk;
        chunk.offset = offset;
        chunk.bytes.resize(size);
        lock.unlock();
        std::size_t done = 0;
        int error = 0;
        while (done < size) {
            const ssize_t got = CurrentFileSystem().PRead(io.fd, chunk.bytes.data() + done, size - done,
                                                          static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        lock.lock();
        if (error) {
            // As minizip's own read would have: the entry ends there, failed.
            if (!io.error) io.error = error;
            readFailed = true;
            changed.notify_all();
            return true;
        }
        // Kept unless the thread went to read elsewhere meanwhile.
        if (chunks.empty() ? waiting && wanted != offset : chunks.back().End() != offset) return true;
        chunk.bytes.resize(done);
        if (done < size) endedAt = offset + done;
        if (done > 0) chunks.push_back(std::move(chunk));
        changed.notify_all();
        return true;
    }

    // The thread's side, minizip's read: up to `size` bytes at io.position,
    // fewer where the file ends or a read failed.
    std::size_t Take(Io& io, char* buffer, std::size_t size) {
        std::unique_lock lock(mutex);
        std::size_t done = 0;
        while (done < size && !stop) {
            while (!chunks.empty() && chunks.front().End() <= io.position) {
                chunks.pop_front();
                changed.notify_all();  // room to read ahead
            }
            if (!chunks.empty() && chunks.front().Holds(io.position)) {
                const Chunk& chunk = chunks.front();
                const auto at = static_cast<std::size_t>(io.position - chunk.offset);
                const std::size_t n = std::min(size - done, chunk.bytes.size() - at);
                std::memcpy(buffer + done, chunk.bytes.data() + at, n);
                done += n;
                io.position += n;
                continue;
            }
            if (readFailed || (chunks.empty() && Ended(io.position))) break;
            waiting = true;
            wanted = io.position;
            changed.notify_all();
            changed.wait(lock, [&] {
                return stop || readFailed || (!chunks.empty() && chunks.front().Holds(wanted)) ||
                       (chunks.empty() && Ended(wanted));
            });
            waiting = false;
        }
        return done;
    }

    // The thread: the entry's reads, each into a block of its own.
    void Run(void* zip) {
        for (;;) {
            std::vector<char> room;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || blocks.size() < BlocksAhead; });
                if (stop) return;
                if (!spare.empty()) {
                    room = std::move(spare.back());
                    spare.pop_back();
                }
            }
            room.resize(BlockSize);
            const int got = unzReadCurrentFile(zip, room.data(), static_cast<unsigned>(room.size()));
            std::lock_guard lock(mutex);
            if (stop) return;
            blocks.push_back({std::move(room), got, 0});
            changed.notify_all();
            if (got <= 0) return;
        }
    }
};

struct ZipWriter::Io : ZipReader::Io {};

namespace {

using Io = ZipReader::Io;

voidpf OpenIo(voidpf, const void* io, int) { return const_cast<void*>(io); }

uLong ReadIo(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* io = static_cast<Io*>(stream);
    if (io->inflater) return io->inflater->Take(*io, static_cast<char*>(buffer), size);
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
    CloseEntry();
    unzClose(zip_);
    CurrentFileSystem().Close(io_->fd);
    delete io_;
}

void ZipReader::Fail(int result) {
    if (io_->error) throw EInOutError(InOutCodeFor(io_->error));
    throw Exception("la planilla está dañada (zip: error " + std::to_string(result) + ")");
}

bool ZipReader::Has(const std::string& name) {
    CloseEntry();
    return unzLocateFile(zip_, name.c_str(), 1) == UNZ_OK;
}

void ZipReader::CloseEntry() {
    StopInflater();
    if (entryOpen_) unzCloseCurrentFile(zip_);
    entryOpen_ = false;
}

void ZipReader::StopInflater() {
    if (!inflater_) return;
    {
        std::lock_guard lock(inflater_->mutex);
        inflater_->stop = true;
        inflater_->changed.notify_all();
    }
    inflater_->thread.join();
    io_->inflater = nullptr;
    delete inflater_;
    inflater_ = nullptr;
}

void ZipReader::Open(const std::string& name) {
    CloseEntry();
    if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) throw Exception("no es una planilla: le falta «" + name + "»");
    const int result = unzOpenCurrentFile(zip_);
    if (result != UNZ_OK) Fail(result);
    entryOpen_ = true;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.compression_method != Z_DEFLATED || info.uncompressed_size < Inflater::ThreadedSize)
        return;
    auto* inflater = new Inflater;
    inflater->dataEnd = unzGetCurrentFileZStreamPos64(zip_) + info.compressed_size;
    io_->inflater = inflater;
    try {
        inflater->thread = std::thread([inflater, zip = zip_] { inflater->Run(zip); });
    } catch (const std::system_error&) {
        // No thread to be had: the entry is inflated here, as it is read.
        io_->inflater = nullptr;
        delete inflater;
        return;
    }
    inflater_ = inflater;
}

std::size_t ZipReader::Read(char* buffer, std::size_t size) {
    if (!entryOpen_) return 0;
    if (!inflater_)
        return Outcome(unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30))));
    Inflater& inflater = *inflater_;
    std::unique_lock lock(inflater.mutex);
    for (;;) {
        while (inflater.ReadAhead(lock, *io_)) {}
        if (!inflater.blocks.empty()) {
            Inflater::Block& block = inflater.blocks.front();
            if (block.got <= 0) {
                const int got = block.got;
                lock.unlock();
                StopInflater();
                return Outcome(got);
            }
            const std::size_t n = std::min(size, static_cast<std::size_t>(block.got) - block.taken);
            std::memcpy(buffer, block.bytes.data() + block.taken, n);
            block.taken += n;
            if (block.taken == static_cast<std::size_t>(block.got)) {
                inflater.spare.push_back(std::move(block.bytes));
                inflater.blocks.pop_front();
                inflater.changed.notify_all();
            }
            return n;
        }
        inflater.changed.wait(lock);
    }
}

std::size_t ZipReader::Outcome(int got) {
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
