#pragma once

// Process-wide: the C library keeps freed memory for reuse instead of giving
// it back at once. Call once, first thing in main().
void KeepHeapBetweenPrintedPages();
