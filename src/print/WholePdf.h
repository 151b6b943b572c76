#pragma once

// A PDF ends with its trailer's "%%EOF" (and perhaps a line break): one
// without it was cut off, as when the disk filled up under Qt's writer,
// which does not tell. Looks at the open file `fd` through the file-system
// seam; throws EInOutError (disk full) when it is not whole.
void RequireWholePdf(int fd);

// The PDF Qt's writer left at `path`: required whole, and its data on its
// way to the disk (the system is asked to start writing it, without waiting:
// SyncWrittenFile waits for it), through the file-system seam; throws
// EInOutError naming `path`.
void CheckWholePdf(const char* path);
// The data of the file at `path` synced to the disk, through the seam;
// throws EInOutError naming `path`.
void SyncWrittenFile(const char* path);
