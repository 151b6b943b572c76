/*
 * Moves test data between memory and files and prepares it for comparison. A data file is written
 * as its records laid end to end, with no header, and read back the same way; both directions go
 * through the raw byte helpers, which use binary mode so that no byte is translated. Command
 * output is cut into lines, and records can be compared by field.
 */
#include "CliFixture.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

std::string CliFixture::ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void CliFixture::WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(out.good());
}

bool CliFixture::Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string CliFixture::WriteData(const std::string& name, const std::vector<TEmpleado>& records) {
    std::string bytes;
    for (const TEmpleado& e : records) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    WriteBytes(Path(name), bytes);
    return Path(name);
}

std::vector<TEmpleado> CliFixture::ReadData(const std::string& path) {
    const std::string bytes = ReadBytes(path);
    // A file cut inside a record fails here. The division below then drops the partial record.
    EXPECT_EQ(bytes.size() % RecordSize, 0u);
    std::vector<TEmpleado> records(bytes.size() / RecordSize);
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * RecordSize);
    return records;
}

std::vector<std::string> CliFixture::Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // Only a CR right before the LF is dropped; one elsewhere stays in the line.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // Keeps a last line with no line end. "a\nb" and "a\nb\n" both give two lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool SameFields(const TEmpleado& a, const TEmpleado& b) {
    const ShortString40 TEmpleado::*texts[] = {
        &TEmpleado::Nombre,       &TEmpleado::Telefono, &TEmpleado::Domicilio, &TEmpleado::FechaNacimiento,
        &TEmpleado::FechaIngreso, &TEmpleado::Cedula,   &TEmpleado::Cargo};
    for (auto field : texts)
        if ((a.*field).Text() != (b.*field).Text()) return false;
    const Real48 TEmpleado::*numbers[] = {&TEmpleado::HorasComunes, &TEmpleado::HorasExtras,
                                          &TEmpleado::AdelantosPedidos, &TEmpleado::PrecioHoraComun,
                                          &TEmpleado::PrecioHoraExtra};
    for (auto field : numbers)
        if (std::memcmp((a.*field).Bytes, (b.*field).Bytes, 6) != 0) return false;
    return true;
}
