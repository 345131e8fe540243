#include "host/fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/misc.h"
#include "core/printf.h"
#include "host/host.h"
#include "pages/dialogs.h"

namespace {
char mounted_card[PATH_MAX];
constexpr size_t FS_NAME_LEN = 12;
constexpr size_t FS_PATH_LEN = 256;
constexpr char TEMP_MARK[] = ".saving-";
constexpr char TEMP_SUFFIX[] = ".saving-XXXXXX";
constexpr size_t TEMP_RANDOM_LEN = 6;
constexpr char BACKUP_SUFFIX[] = ".bad";
constexpr int REPORTED_SLOTS = 16;
constexpr int ERROR_LEN = FS_PATH_LEN + 64;

DIR *dh;
// Full name of the entry returned last: the next call returns the smallest name above it.
char last_name[NAME_MAX + 1];
bool have_last;

struct PendingWrite {
    FILE *file;
    int fd;
    int error;          // errno of the first failed block, 0 while all went well
    bool keep_old;      // keep the file being replaced as its backup
    bool backup_there;  // the backup exists already and holds the same bytes
    char path[FS_PATH_LEN];
    char temp[FS_PATH_LEN + sizeof TEMP_SUFFIX];
    char buffer[FS_WRITE_BLOCK];
};
PendingWrite pending[FS_MAX_PENDING_WRITES];

char last_error[ERROR_LEN];

struct Fault {
    FsFault step;
    unsigned countdown;  // blocks still to be written before the failing one
};
Fault fault;

// CRCs of the paths already reported as not regular files, so that a picture drawn on every
// screen refresh is reported once.
uint32_t reported[REPORTED_SLOTS];
int reported_next;

bool strike(FsFault step) {
    if (fault.step != step) return false;
    if (step == FS_FAULT_WRITE && --fault.countdown) return false;
    fault.step = FS_FAULT_NONE;
    return true;
}

const char *reason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "card full";
    case EROFS:
    case EACCES:
    case EPERM: return "card is read-only";
    case ENOENT:
    case ENOTDIR: return "no such folder";
    case ENAMETOOLONG: return "name too long";
    case EISDIR: return "a folder of that name is in the way";
    default: return "write error";
    }
}

void set_error(const char *text) { strlcpy(last_error, text, sizeof last_error); }
void set_errno(int error) { set_error(reason(error)); }

void report_not_regular(const char *path) {
    const uint32_t crc = Crc(path, static_cast<uint32_t>(strlen(path)));
    for (uint32_t r : reported)
        if (r == crc) return;
    reported[reported_next] = crc;
    reported_next = (reported_next + 1) % REPORTED_SLOTS;
    PAGE_ReportProblem("%s is not a regular file: ignored", path);
}

PendingWrite *find_pending(FILE *file) {
    if (!file) return nullptr;
    for (PendingWrite &p : pending)
        if (p.file == file) return &p;
    return nullptr;
}

// The stream's blocks go to the temporary file through here, so that each block can be made to
// fail for tests, and the first error is kept for the report.
ssize_t write_block(void *cookie, const char *data, size_t size) {
    PendingWrite *p = static_cast<PendingWrite *>(cookie);
    if (strike(FS_FAULT_WRITE)) {
        p->error = ENOSPC;
        errno = ENOSPC;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(p->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!p->error) p->error = n < 0 ? errno : ENOSPC;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int close_temp(void *cookie) {
    PendingWrite *p = static_cast<PendingWrite *>(cookie);
    const int r = close(p->fd);
    p->fd = -1;
    return r;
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
    p->fd = -1;
    p->path[0] = 0;
    p->temp[0] = 0;
}

void backup_path(char *out, const char *path) { tfp_snprintf(out, FS_PATH_LEN + sizeof BACKUP_SUFFIX, "%s%s", path, BACKUP_SUFFIX); }

// Whether two regular files hold the same bytes.
bool same_content(const char *a, const char *b) {
    FILE *fa = FS_Open(a, "rb");
    FILE *fb = FS_Open(b, "rb");
    bool same = fa && fb;
    static char ba[4096], bb[4096];
    while (same) {
        const size_t na = fread(ba, 1, sizeof ba, fa);
        const size_t nb = fread(bb, 1, sizeof bb, fb);
        same = na == nb && memcmp(ba, bb, na) == 0 && !ferror(fa) && !ferror(fb);
        if (na < sizeof ba) break;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return same;
}

// Before the old file is replaced: whether its backup may be made (or is there already).
bool backup_allowed(PendingWrite *p) {
    p->backup_there = false;
    struct stat st;
    if (lstat(p->path, &st) != 0) return true;  // nothing to keep
    char bad[FS_PATH_LEN + sizeof BACKUP_SUFFIX];
    backup_path(bad, p->path);
    if (lstat(bad, &st) != 0) return true;
    if (same_content(p->path, bad)) {
        p->backup_there = true;
        return true;
    }
    char text[ERROR_LEN];
    tfp_snprintf(text, sizeof text, "%s holds an earlier copy", bad);
    set_error(text);
    return false;
}

// Keeps the file about to be replaced as its backup.
enum Kept { KEPT_NOTHING, KEPT_LINKED, KEPT_MOVED, KEPT_FAILED };
Kept keep_old_file(PendingWrite *p) {
    struct stat st;
    if (p->backup_there || lstat(p->path, &st) != 0) return KEPT_NOTHING;
    char bad[FS_PATH_LEN + sizeof BACKUP_SUFFIX];
    backup_path(bad, p->path);
    // A second name for the old file: the file stays where it is until the rename replaces it.
    if (link(p->path, bad) == 0) return KEPT_LINKED;
    if (errno == EEXIST) {
        tfp_snprintf(last_error, sizeof last_error, "%s holds an earlier copy", bad);
        return KEPT_FAILED;
    }
    // Cards without hard links (FAT): the old file moves aside, never over an existing backup.
    if (renameat2(AT_FDCWD, p->path, AT_FDCWD, bad, RENAME_NOREPLACE) == 0) return KEPT_MOVED;
    set_errno(errno);
    return KEPT_FAILED;
}

bool is_temp_name(const char *name) {
    const size_t len = strlen(name), mark = sizeof TEMP_MARK - 1;
    if (len <= mark + TEMP_RANDOM_LEN) return false;
    const char *tail = name + len - TEMP_RANDOM_LEN - mark;
    if (strncmp(tail, TEMP_MARK, mark) != 0) return false;
    for (const char *c = tail + mark; *c; c++) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// Removes the temporary files of the writer in folder; with subfolders, in each folder below it
// too (one level: the card's files live there).
void remove_stale_temps(const char *folder, bool subfolders) {
    DIR *d = opendir(folder);
    if (!d) return;
    while (const dirent *e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        char path[FS_PATH_LEN];
        if (tfp_snprintf(path, sizeof path, "%s/%s", folder, e->d_name) >= static_cast<int>(sizeof path) - 1) continue;
        struct stat st;
        if (lstat(path, &st) != 0) continue;
        if (S_ISREG(st.st_mode) && is_temp_name(e->d_name)) unlink(path);
        else if (S_ISDIR(st.st_mode) && subfolders) remove_stale_temps(path, false);
    }
    closedir(d);
}
}  // namespace

int FS_Mount(void) {
    if (chdir(HOST_CardPath()) != 0) return 0;
    if (!getcwd(mounted_card, sizeof mounted_card)) mounted_card[0] = 0;
    remove_stale_temps(".", true);
    return 1;
}

const char *FS_MountedCard(void) { return mounted_card; }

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

FILE *FS_Open(const char *path, const char *mode) {
    const bool update = strchr(mode, '+') != nullptr;
    // Non-blocking, so that opening a FIFO returns at once; the file is checked before any read.
    const int fd = open(path, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EISDIR || errno == ENXIO) report_not_regular(path);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        report_not_regular(path);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *f = fdopen(fd, update ? "r+b" : "rb");
    if (!f) close(fd);
    return f;
}

int FS_Exists(const char *path) {
    struct stat st;
    return lstat(path, &st) == 0 ? 1 : 0;
}

FILE *FS_OpenForWrite(const char *path, int keep_old) {
    PendingWrite *p = nullptr;
    for (PendingWrite &slot : pending)
        if (!slot.file && !p) p = &slot;
    if (!p) {
        set_error("too many files being saved");
        return nullptr;
    }
    if (!path || strlcpy(p->path, path, sizeof p->path) >= sizeof p->path) {
        set_errno(ENAMETOOLONG);
        p->path[0] = 0;
        return nullptr;
    }
    p->error = 0;
    p->keep_old = keep_old != 0;
    if (p->keep_old && !backup_allowed(p)) {
        finish(p);
        return nullptr;
    }
    tfp_snprintf(p->temp, sizeof p->temp, "%s%s", path, TEMP_SUFFIX);
    const int fd = strike(FS_FAULT_CREATE) ? (errno = ENOSPC, -1) : mkstemp(p->temp);
    if (fd < 0) {
        set_errno(errno);
        finish(p);
        return nullptr;
    }
    struct stat st;
    const mode_t mode = stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (fchmod(fd, mode) != 0) {
        // mkstemp's private mode stays; the content is what matters.
    }
    p->fd = fd;
    const cookie_io_functions_t io = {nullptr, write_block, nullptr, close_temp};
    p->file = fopencookie(p, "w", io);
    if (!p->file || setvbuf(p->file, p->buffer, _IOFBF, sizeof p->buffer) != 0) {
        if (p->file) fclose(p->file);
        else close(fd);
        unlink(p->temp);
        set_errno(EIO);
        finish(p);
        return nullptr;
    }
    return p->file;
}

int FS_CommitWrite(FILE *file) {
    PendingWrite *p = find_pending(file);
    if (!p) {
        set_error("not a file being saved");
        return 0;
    }
    int error = 0;  // errno of the failure; 0 while all goes well
    if (fflush(file) != 0 || ferror(file)) error = p->error ? p->error : EIO;
    if (!error && strike(FS_FAULT_SYNC)) error = ENOSPC;
    if (!error && fsync(p->fd) != 0) error = errno;
    if (fclose(file) != 0 && !error) error = p->error ? p->error : errno;
    int kept = KEPT_NOTHING;
    if (!error && p->keep_old) {
        kept = keep_old_file(p);
        if (kept == KEPT_FAILED) error = -1;  // the reason is set already
    }
    if (!error && strike(FS_FAULT_RENAME)) error = ENOSPC;
    if (!error && rename(p->temp, p->path) != 0) error = errno;
    if (error) {
        if (error > 0) set_errno(error);
        // A file moved aside as its backup goes back where it was.
        if (kept == KEPT_MOVED) {
            char bad[FS_PATH_LEN + sizeof BACKUP_SUFFIX];
            backup_path(bad, p->path);
            rename(bad, p->path);
        }
        unlink(p->temp);
    } else {
        sync_folder(p->path);
    }
    finish(p);
    if (error) return 0;
    return kept == KEPT_NOTHING ? FS_SAVED : FS_SAVED_KEPT_OLD;
}

void FS_AbortWrite(FILE *file) {
    PendingWrite *p = find_pending(file);
    if (!p) return;
    fclose(file);
    unlink(p->temp);
    finish(p);
}

const char *FS_LastError(void) { return last_error; }

void FS_InjectFault(FsFault step, unsigned n) { fault = {step, n ? n : 1}; }
