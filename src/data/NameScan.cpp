#include "data/NameScan.h"

bool ScanByName(TRecordFile& file, TEmpleado& buffer, const std::string& name,
                const std::function<void(std::int64_t)>& onMatch) {
    bool found = false;
    std::int64_t index = 0;
    // Every record is read, and every match acted on: the last one wins.
    while (!file.AtEnd()) {
        file.Seek(index);
        ++index;
        file.ReadRecord(buffer);
        // Compared in place: the scan reads every record of the file.
        if (buffer.Nombre.View() == name) {
            found = true;
            onMatch(index - 1);
        }
    }
    return found;
}
