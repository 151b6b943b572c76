#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Each check feeds one input to a part of the program and returns what went
// wrong, or an empty text when every property held. The fuzz targets abort
// on a non-empty answer; the regression test in data_tests replays every
// kept input through the same checks.

// Two bytes of width (signed, little-endian), one byte of decimals, then the
// text: parses the text, formats what it gave, parses that back.
std::string CheckNumberText(const std::uint8_t* data, std::size_t size);

// Runs of 24 bytes: six bytes of a six-byte real, ten of an extended value,
// eight of a double. Widens the first, narrows the other two.
std::string CheckReal48(const std::uint8_t* data, std::size_t size);

// One byte choosing the name, one byte giving the number of operation bytes,
// the operation bytes, then the data file's bytes: scans the file by name and
// runs the operations against a model of the file.
std::string CheckRecordFile(const std::uint8_t* data, std::size_t size);

// 318 bytes of a record (padded with zeros), then UTF-8 panel texts
// separated by line feeds: shows the record and reads the panel back.
std::string CheckPanelTexts(const std::uint8_t* data, std::size_t size);

// The readers of importar, each input a file in memory: a CSV file; the
// sheet XML of an .xlsx (in a workbook with shared strings and date styles);
// the content XML of an .ods; a zip file read as .xlsx and as .ods. Every row
// is read and what InputRows promises of its cells is checked.
std::string CheckCsvRows(const std::uint8_t* data, std::size_t size);
std::string CheckXlsxSheet(const std::uint8_t* data, std::size_t size);
std::string CheckOdsContent(const std::uint8_t* data, std::size_t size);
std::string CheckZipContainer(const std::uint8_t* data, std::size_t size);
