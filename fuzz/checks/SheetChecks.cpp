// The readers of what users bring to importar: a CSV file, the sheet XML of
// an .xlsx, the content XML of an .ods and the zip container itself. Each
// input is a file in memory (memfd), read as importar reads it. A refusal
// (Exception) is an answer; a crash, a hang, a sanitizer report or a broken
// promise of InputRows is not.
#include "checks/FuzzChecks.h"

#include <sys/mman.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <string_view>
#include "checks/CheckSupport.h"
#include "data/Errors.h"
#include "sheets/SheetFormat.h"
#include "sheets/zip/ZipArchive.h"

namespace {

// A file in memory, named through /proc so the readers open it by path.
class MemoryFile {
public:
    MemoryFile() : fd_(::memfd_create("fuzz", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    int fd() const { return fd_; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    bool Write(std::string_view bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

// Reads every row; checks what InputRows promises of each.
std::string ReadAllRows(SheetFormat format, const std::string& path) {
    try {
        const std::unique_ptr<InputRows> rows = OpenInputRows(format, path);
        for (long count = 0; count < 100000; ++count) {
            const InputRows::Result result = rows->Next();
            if (result == InputRows::Result::End) return {};
            if (result == InputRows::Result::Malformed) {
                if (rows->Problem().empty()) return "a malformed row without its problem";
                continue;
            }
            for (std::size_t i = 0; i < rows->CellCount(); ++i) {
                const std::string_view cell = rows->Cell(i);
                const InputRows::CellKind kind = rows->Kind(i);
                if (kind == InputRows::CellKind::Date && (cell.size() != 10 || cell[2] != '/' || cell[5] != '/'))
                    return "a date cell not as dd/mm/aaaa: " + Quoted(cell);
                if ((kind == InputRows::CellKind::Refused || kind == InputRows::CellKind::Boolean) && cell.empty())
                    return "a refused or logical cell without its text";
                if (rows->Place(i).empty()) return "a cell without its place";
            }
        }
        return "more than 100000 rows from a small input";
    } catch (const Exception&) {
        return {};  // refused, with its reason
    }
}

// The input written into a zip with the parts a workbook needs around it.
std::string ReadZipped(SheetFormat format, const std::uint8_t* data, std::size_t size) {
    MemoryFile file;
    if (file.fd() < 0) return {};
    {
        ZipWriter zip(file.fd());
        const auto add = [&](const char* name, std::string_view bytes) {
            zip.Add(name, false);
            zip.Write(bytes);
        };
        const std::string_view part(reinterpret_cast<const char*>(data), size);
        if (format == SheetFormat::Xlsx) {
            add("xl/workbook.xml",
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
            add("xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
            add("xl/styles.xml",
                "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>");
            add("xl/sharedStrings.xml", "<sst><si><t>uno</t></si><si><r><t>dos</t></r></si></sst>");
            add("xl/worksheets/sheet1.xml", part);
        } else {
            add("mimetype", "application/vnd.oasis.opendocument.spreadsheet");
            add("content.xml", part);
        }
        zip.Close();
    }
    return ReadAllRows(format, file.Path());
}

}  // namespace

std::string CheckCsvRows(const std::uint8_t* data, std::size_t size) {
    MemoryFile file;
    if (file.fd() < 0 || !file.Write(std::string_view(reinterpret_cast<const char*>(data), size))) return {};
    return ReadAllRows(SheetFormat::Csv, file.Path());
}

std::string CheckXlsxSheet(const std::uint8_t* data, std::size_t size) {
    return ReadZipped(SheetFormat::Xlsx, data, size);
}

std::string CheckOdsContent(const std::uint8_t* data, std::size_t size) {
    return ReadZipped(SheetFormat::Ods, data, size);
}

std::string CheckZipContainer(const std::uint8_t* data, std::size_t size) {
    MemoryFile file;
    if (file.fd() < 0 || !file.Write(std::string_view(reinterpret_cast<const char*>(data), size))) return {};
    std::string problem = ReadAllRows(SheetFormat::Xlsx, file.Path());
    if (problem.empty()) problem = ReadAllRows(SheetFormat::Ods, file.Path());
    return problem;
}
