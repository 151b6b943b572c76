#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Zip files, the container of .xlsx and .ods, with minizip; every read and
// write goes through the file-system seam. Failures throw EInOutError with
// the old run time's code, or Exception when the file is no zip file.
class ZipReader {
public:
    explicit ZipReader(const std::string& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool Has(const std::string& name);
    // Opens entry `name` for Read (throws when the file has none).
    void Open(const std::string& name);
    // Up to `size` bytes of the open entry; 0 at its end, once its checksum
    // matched (a damaged entry throws).
    std::size_t Read(char* buffer, std::size_t size);
    // Reads what is left of the open entry, so that its checksum is
    // compared even when the reader needed no more of it.
    void ReadToEnd();
    // A whole (small) entry.
    std::string ReadAll(const std::string& name);

    struct Io;
    struct Entry;

private:
    void Fail(int result);
    // Up to `size` of the open entry's bytes as stored.
    std::size_t ReadStored(char* buffer, std::size_t size);
    Io* io_;
    void* zip_ = nullptr;
    std::unique_ptr<Entry> entry_;  // the open entry
};

// Writes a zip file at an open, empty, seekable descriptor.
class ZipWriter {
public:
    explicit ZipWriter(int fd);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts entry `name`, stored as it is or deflated (quickly, by ISA-L).
    void Add(const std::string& name, bool deflate);
    void Write(std::string_view bytes);
    // Ends the last entry and writes the directory.
    void Close();

    struct Io;
    struct Deflater;

private:
    void Fail(int result);
    void CloseEntry();
    // The deflater's output so far, into the entry.
    void WriteDeflated();
    Io* io_;
    void* zip_ = nullptr;
    bool entryOpen_ = false;
    std::unique_ptr<Deflater> deflater_;  // while a deflated entry is open
};
