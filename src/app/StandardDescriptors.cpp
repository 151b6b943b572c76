#include "app/StandardDescriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include "data/FileSystem.h"

bool KeepStandardDescriptorsTaken() {
    FileSystem& fs = CurrentFileSystem();
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat info {};
        if (fs.FStat(fd, &info) == 0 || errno != EBADF) continue;
        // The lower ones are open: the lowest free descriptor is this one.
        const int opened = fs.Open("/dev/null", O_RDWR, 0);
        if (opened != fd) {
            if (opened >= 0) fs.Close(opened);
            return false;
        }
    }
    return true;
}
