#include "host/fs.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"

namespace {
constexpr size_t FS_NAME_LEN = 12;
DIR *dh;
}  // namespace

int FS_Mount(void) { return chdir(HOST_CardPath()) == 0 ? 1 : 0; }

int FS_OpenDir(const char *path) {
    FS_CloseDir();
    dh = opendir(path);
    return dh ? 1 : 0;
}

int FS_ReadDir(char *name) {
    if (!dh) return 0;
    const dirent *e = readdir(dh);
    if (!e) return 0;
    strncpy(name, e->d_name, FS_NAME_LEN);
    name[FS_NAME_LEN] = 0;
    return 1;
}

void FS_CloseDir(void) {
    if (dh) closedir(dh);
    dh = nullptr;
}

void fempty(FILE *file) {
    fflush(file);
    const int fd = fileno(file);
    struct stat st;
    if (fstat(fd, &st) == 0) {
        if (ftruncate(fd, 0) != 0 || ftruncate(fd, st.st_size) != 0) {
            // Leave the file as the host left it; the caller rewinds and writes over it.
        }
    }
    rewind(file);
}
