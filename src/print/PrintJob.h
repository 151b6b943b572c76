#pragma once
#include <functional>
#include "print/PaySheet.h"

class TPrinter;

// Prints one document in a job of its own on `printer`, with its settings
// and font. Should the document fail part-way (an overflow in the pay, a file
// error in the listing), the output is closed on the way out: the job is
// finished with the lines already written, not aborted, so those pages come
// out and the printer is free for the next print. The window's print
// commands and the command line's `imprimir` both print through here.
void PrintDocument(TPrinter& printer, const std::function<void(const LineWriter&)>& document);
