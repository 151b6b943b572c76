#include "cli/XlsxSheetWriter.h"

#include <xlsxwriter.h>
#include <cerrno>
#include <charconv>
#include "cli/NumberCells.h"
#include "data/Errors.h"

namespace {
// A number's text as a double, whatever the C library's locale.
double Double(const char* text, std::size_t length) {
    double value = 0;
    std::from_chars(text, text + length, value);
    return value;
}
}  // namespace

XlsxSheetWriter::XlsxSheetWriter(const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    errno = 0;
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (!workbook_) throw EInOutError(errno ? InOutCodeFor(errno) : InOutCode::DeviceError);
    sheet_ = workbook_add_worksheet(workbook_, "Empleados");
    money_ = workbook_add_format(workbook_);
    format_set_num_format(money_, "0.00");
}

XlsxSheetWriter::~XlsxSheetWriter() {
    // A workbook given up is never closed: closing it would write the file.
    if (workbook_) lxw_workbook_free(workbook_);
}

void XlsxSheetWriter::Check(int error) {
    if (error == LXW_NO_ERROR) return;
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
        throw Exception("una hoja .xlsx tiene lugar para 1048575 empleados; use .ods o .csv");
    throw Exception(std::string("la planilla .xlsx no se pudo escribir: ") +
                    lxw_strerror(static_cast<lxw_error>(error)));
}

void XlsxSheetWriter::Text(std::string_view text) {
    if (!text.empty()) {
        text_.assign(text);
        Check(worksheet_write_string(sheet_, row_, column_, text_.c_str(), nullptr));
    }
    ++column_;
}

// The shortest text that reads back as the stored number, as the sheet's
// number: 100.1, not the 100.099999999977 of its six bytes.
void XlsxSheetWriter::Number(const Real48& number) {
    char text[NumberCellSize];
    Check(worksheet_write_number(sheet_, row_, column_++, Double(text, WriteShortestNumber(number, text)), nullptr));
}

void XlsxSheetWriter::Money(Extended amount) {
    char text[NumberCellSize];
    Check(worksheet_write_number(sheet_, row_, column_++, Double(text, WriteMoney(amount, text)), money_));
}

void XlsxSheetWriter::EndRow() {
    ++row_;
    column_ = 0;
}

void XlsxSheetWriter::Finish() {
    errno = 0;
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    if (error == LXW_NO_ERROR) return;
    if (errno == ENOSPC || errno == EIO || errno == EDQUOT) throw EInOutError(InOutCodeFor(errno));
    Check(error);
}
