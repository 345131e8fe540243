#include "host/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/misc.h"
#include "host/host.h"

namespace {
constexpr size_t FS_NAME_LEN = 12;
constexpr size_t FS_PATH_LEN = 256;
constexpr char TEMP_SUFFIX[] = ".XXXXXX";

DIR *dh;
// Full name of the entry returned last: the next call returns the smallest name above it.
char last_name[NAME_MAX + 1];
bool have_last;

struct PendingWrite {
    FILE *file;
    char path[FS_PATH_LEN];
    char temp[FS_PATH_LEN + sizeof TEMP_SUFFIX];
};
PendingWrite pending[FS_MAX_PENDING_WRITES];

PendingWrite *find_pending(FILE *file) {
    if (!file) return nullptr;
    for (PendingWrite &p : pending)
        if (p.file == file) return &p;
    return nullptr;
}

// Makes the rename itself durable: the folder's entry list is synced too.
void sync_folder(const char *path) {
    char folder[FS_PATH_LEN];
    strlcpy(folder, path, sizeof folder);
    char *slash = strrchr(folder, '/');
    if (slash == folder) slash[1] = 0;
    else if (slash) *slash = 0;
    else strlcpy(folder, ".", sizeof folder);
    const int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    if (fsync(fd) != 0) {
        // The file itself is synced; a folder that cannot be synced is not worth failing for.
    }
    close(fd);
}

void finish(PendingWrite *p) {
    p->file = nullptr;
    p->path[0] = 0;
    p->temp[0] = 0;
}
}  // namespace

int FS_Mount(void) { return chdir(HOST_CardPath()) == 0 ? 1 : 0; }

int FS_OpenDir(const char *path) {
    FS_CloseDir();
    dh = opendir(path);
    have_last = false;
    return dh ? 1 : 0;
}

// The host returns entries in an order of its own (hash order on many file systems); each call
// scans the listing again for the next name in byte order, which needs no storage per entry.
int FS_ReadDir(char *name) {
    if (!dh) return 0;
    rewinddir(dh);
    char best[NAME_MAX + 1];
    bool found = false;
    while (const dirent *e = readdir(dh)) {
        if (have_last && strcmp(e->d_name, last_name) <= 0) continue;
        if (found && strcmp(e->d_name, best) >= 0) continue;
        strlcpy(best, e->d_name, sizeof best);
        found = true;
    }
    if (!found) return 0;
    strlcpy(last_name, best, sizeof last_name);
    have_last = true;
    strlcpy(name, best, FS_NAME_LEN + 1);
    return 1;
}

void FS_CloseDir(void) {
    if (dh) closedir(dh);
    dh = nullptr;
    have_last = false;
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

FILE *FS_OpenForWrite(const char *path) {
    PendingWrite *p = nullptr;
    for (PendingWrite &slot : pending)
        if (!slot.file && !p) p = &slot;
    if (!p || !path || strlcpy(p->path, path, sizeof p->path) >= sizeof p->path) return nullptr;
    tfp_snprintf(p->temp, sizeof p->temp, "%s%s", path, TEMP_SUFFIX);
    const int fd = mkstemp(p->temp);
    if (fd < 0) return nullptr;
    struct stat st;
    const mode_t mode = stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (fchmod(fd, mode) != 0) {
        // mkstemp's private mode stays; the content is what matters.
    }
    p->file = fdopen(fd, "w");
    if (!p->file) {
        close(fd);
        unlink(p->temp);
        finish(p);
        return nullptr;
    }
    return p->file;
}

int FS_CommitWrite(FILE *file) {
    PendingWrite *p = find_pending(file);
    if (!p) return 0;
    bool ok = fflush(file) == 0 && !ferror(file) && fsync(fileno(file)) == 0;
    ok = fclose(file) == 0 && ok;
    ok = ok && rename(p->temp, p->path) == 0;
    if (ok) sync_folder(p->path);
    else unlink(p->temp);
    finish(p);
    return ok ? 1 : 0;
}

void FS_AbortWrite(FILE *file) {
    PendingWrite *p = find_pending(file);
    if (!p) return;
    fclose(file);
    unlink(p->temp);
    finish(p);
}
