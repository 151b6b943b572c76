#include "platform/Printer.h"

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() = default;
