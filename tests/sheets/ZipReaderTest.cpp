// The zip container of .xlsx and .ods, written and read back: every entry's
// bytes come back as written, however they were written and the reader asks
// for them; an entry whose bytes,
// length or way of compression are not what the zip's directory says is
// refused, and no byte other than the stored ones is ever given.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include "data/Errors.h"
#include "sheets/zip/ZipArchive.h"

namespace {

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/zip-reader-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // A zip with one stored entry and one deflated, at `name`.
    std::string Write(const std::string& name, const std::string& stored, const std::string& deflated) const {
        const std::string path = Path(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        {
            ZipWriter zip(fd);
            zip.Add("mimetype", false);
            zip.Write(stored);
            // Deflated as it is written: in pieces of every size up to 8 KB,
            // each from the same buffer, overwritten as the sheet writers'.
            zip.Add("content.xml", true);
            std::string buffer;
            for (std::size_t at = 0, piece = 1; at < deflated.size(); at += piece, piece = piece * 7 % 8191) {
                buffer.assign(deflated, at, piece);
                zip.Write(buffer);
            }
            zip.Close();
        }
        ::close(fd);
        return path;
    }

private:
    std::string folder_;
};

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rows of a sheet, repetitive as a sheet is and varied enough that its
// deflated form takes several of the reader's reads.
std::string SheetLike(std::size_t rows) {
    std::mt19937 random(7);
    std::string text = "<?xml version=\"1.0\"?>\n<sheet>\n";
    for (std::size_t i = 0; i < rows; ++i)
        text += "  <row r=\"" + std::to_string(i + 1) + "\"><c><v>" + std::to_string(random()) +
                "</v></c><c t=\"s\"><v>" + std::to_string(random() % 977) + "</v></c></row>\n";
    return text + "</sheet>\n";
}

// The whole entry, read `piece` bytes at a time.
std::string ReadInPieces(ZipReader& zip, const std::string& name, std::size_t piece) {
    zip.Open(name);
    std::string all;
    std::string buffer(piece, '\0');
    while (const std::size_t got = zip.Read(buffer.data(), piece)) all.append(buffer.data(), got);
    return all;
}

TEST_F(ZipReaderTest, EveryEntryComesBackAsWrittenInPiecesOfAnySize) {
    const std::string stored = "application/vnd.oasis.opendocument.spreadsheet";
    const std::string sheet = SheetLike(100000);  // about 5 MB; deflated, a few hundred KB
    const std::string path = Write("a.zip", stored, sheet);
    ZipReader zip(path);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{777}, std::size_t{1} << 16, std::size_t{1} << 23}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(ReadInPieces(zip, "mimetype", piece), stored);
        if (piece > 1) EXPECT_EQ(ReadInPieces(zip, "content.xml", piece), sheet);
    }
    // An entry left half read and another opened.
    zip.Open("content.xml");
    char some[100];
    ASSERT_EQ(zip.Read(some, sizeof some), sizeof some);
    EXPECT_EQ(zip.ReadAll("mimetype"), stored);
    EXPECT_EQ(zip.ReadAll("content.xml"), sheet);
    // An empty entry.
    ZipReader empty(Write("b.zip", "", ""));
    EXPECT_EQ(empty.ReadAll("mimetype"), "");
    EXPECT_EQ(empty.ReadAll("content.xml"), "");
}

// Where an entry's headers are, in the zip's bytes.
struct Headers {
    std::size_t local;    // its local header
    std::size_t central;  // its record in the directory
};
Headers Find(const std::string& zip, const std::string& name) {
    Headers at{std::string::npos, std::string::npos};
    for (std::size_t i = zip.find("PK\x03\x04"); i != std::string::npos; i = zip.find("PK\x03\x04", i + 1))
        if (zip.compare(i + 30, name.size(), name) == 0) at.local = i;
    for (std::size_t i = zip.find("PK\x01\x02"); i != std::string::npos; i = zip.find("PK\x01\x02", i + 1))
        if (zip.compare(i + 46, name.size(), name) == 0) at.central = i;
    return at;
}
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}
void Set32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
void Set16(std::string& bytes, std::size_t at, std::uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }
// The same field in both headers (offsets in the local header; the
// directory's record has it 16 bytes further on).
void SetBoth32(std::string& zip, const Headers& at, std::size_t field, std::uint32_t value) {
    Set32(zip, at.local + field, value);
    Set32(zip, at.central + field + 2, value);
}
constexpr std::size_t Crc = 14, CompressedSize = 18, Size = 22;

// What the reader makes of an entry: its bytes, or the message it refuses with.
std::string Outcome(const std::string& path, const std::string& name) {
    try {
        ZipReader zip(path);
        return "bytes:" + zip.ReadAll(name);
    } catch (const Exception& e) {
        return e.what();
    }
}

TEST_F(ZipReaderTest, AnEntryUnlikeItsDirectoryIsRefused) {
    const std::string stored = "application/vnd.oasis.opendocument.spreadsheet";
    const std::string sheet = SheetLike(20000);
    const std::string good = Bytes(Write("good.zip", stored, sheet));
    const std::string damaged = "la planilla está dañada: ";
    const std::string checksum = damaged + "su contenido no coincide con su suma de control (CRC)";
    struct Case {
        const char* what;
        const char* entry;
        std::function<void(std::string&, const Headers&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"a stored byte changed", "mimetype",
         [](std::string& z, const Headers& at) { z[at.local + 30 + 8 + 5] ^= 0x20; }, checksum},
        {"a checksum that is not the stored bytes'", "content.xml",
         [](std::string& z, const Headers& at) { SetBoth32(z, at, Crc, Get32(z, at.local + Crc) ^ 1); }, checksum},
        {"a length longer than the bytes", "content.xml",
         [](std::string& z, const Headers& at) { SetBoth32(z, at, Size, Get32(z, at.local + Size) + 1); }, checksum},
        {"a length shorter than the bytes", "content.xml",
         [](std::string& z, const Headers& at) { SetBoth32(z, at, Size, Get32(z, at.local + Size) - 1); },
         damaged + "su contenido es más largo de lo que dice"},
        {"a stored length shorter than the bytes", "mimetype",
         [](std::string& z, const Headers& at) {
             SetBoth32(z, at, Size, 3);
             SetBoth32(z, at, CompressedSize, 3);
         },
         checksum},
        {"deflated bytes cut short", "content.xml",
         [](std::string& z, const Headers& at) {
             SetBoth32(z, at, CompressedSize, Get32(z, at.local + CompressedSize) / 2);
         },
         damaged + "su contenido termina antes de tiempo"},
        {"another way of compressing (bzip2)", "content.xml",
         [](std::string& z, const Headers& at) {
             Set16(z, at.local + 8, 12);
             Set16(z, at.central + 10, 12);
         },
         "la planilla está dañada (zip: «content.xml» está comprimido de un modo que no se lee aquí)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = good;
        const Headers at = Find(zip, c.entry);
        ASSERT_NE(at.local, std::string::npos);
        ASSERT_NE(at.central, std::string::npos);
        c.change(zip, at);
        const std::string path = Path("bad.zip");
        Put(path, zip);
        EXPECT_EQ(Outcome(path, c.entry), c.message);
    }
}

// Deflated bytes changed anywhere: the entry is refused, or (a change in
// bits the stream never reads) its bytes are the stored ones, never others.
TEST_F(ZipReaderTest, ChangedDeflatedBytesAreRefusedOrReadAsStored) {
    const std::string sheet = SheetLike(3000);
    const std::string good = Bytes(Write("good.zip", "x", sheet));
    const Headers at = Find(good, "content.xml");
    const std::size_t begin = at.local + 30 + std::string("content.xml").size() +
                              (static_cast<unsigned char>(good[at.local + 28]) | good[at.local + 29] << 8);
    const std::size_t length = Get32(good, at.local + CompressedSize);
    const std::string path = Path("changed.zip");
    int refused = 0;
    for (std::size_t i = 0; i < length; i += 61) {
        std::string zip = good;
        zip[begin + i] ^= static_cast<char>(1 << (i % 8));
        Put(path, zip);
        const std::string outcome = Outcome(path, "content.xml");
        if (outcome.rfind("bytes:", 0) == 0) {
            EXPECT_TRUE(outcome == "bytes:" + sheet) << "byte " << i;
        } else {
            EXPECT_EQ(outcome.rfind("la planilla está dañada", 0), 0u) << outcome;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
