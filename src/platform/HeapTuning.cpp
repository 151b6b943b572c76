#include "platform/HeapTuning.h"
#include <malloc.h>

// The PDF engine builds each page in buffers that it frees at the page's
// end: with the C library's defaults every page maps them anew, or grows the
// heap and gives it back, and pays the page faults and the page-table work.
// Keeping freed memory for the next page makes a long listing two to three
// times as fast, with the same peak resident memory (the pages kept are
// reused, not added). It changes the whole process's allocator, so it is
// set once, by main(), not by the printing code.
void KeepHeapBetweenPrintedPages() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the library accepts
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
}
