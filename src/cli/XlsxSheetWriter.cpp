#include "cli/XlsxSheetWriter.h"

#include <xlsxwriter.h>
#include <cerrno>
#include <cstdlib>
#include "cli/NumberCells.h"
#include "data/Errors.h"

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

void XlsxSheetWriter::Number(const Real48& number) {
    Check(worksheet_write_number(sheet_, row_, column_++, static_cast<double>(Widen(number)), nullptr));
}

void XlsxSheetWriter::Money(Extended amount) {
    char text[NumberCellSize];
    const std::size_t length = WriteMoney(amount, text);
    text[length] = '\0';
    Check(worksheet_write_number(sheet_, row_, column_++, std::strtod(text, nullptr), money_));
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
