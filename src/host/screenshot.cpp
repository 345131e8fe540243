/*
 * Saves the framebuffer as two PNG files under one free number. SCREENSHOT_Write looks for the
 * number, creates both files before it writes either, and lets write_png fill them. Whatever fails
 * on the way, the files created so far are removed, so a pair is complete or absent.
 */
#include "host/screenshot.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "host/beside_card.h"
#include "host/host.h"
#include "host/png.h"

namespace {
constexpr int MAX_NUMBER = 999;

// Creates path, never over an existing file; -1 with errno set when it cannot.
int create(const std::string &path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }

// Takes over fd and closes it on every path, so the caller must not close it again.
bool write_png(int fd, int scale) {
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return false;
    }
    const bool ok = PNG_WriteLcd(f, HOST_Framebuffer(), scale, HOST_BACKGROUND) != 0;
    // fclose stands first so that it runs even after a failed write. It also flushes the buffer,
    // so a full disk may show up only here.
    return fclose(f) == 0 && ok;
}
}  // namespace

int SCREENSHOT_Write(int scale, char *message, size_t size) {
    if (scale < 1 || scale > PNG_MAX_SCALE) {
        snprintf(message, size, "Screenshot failed: no scale %d", scale);
        return 0;
    }
    const std::string folder = HOST_FolderBesideCard();
    // The root already ends in a slash; "/media" becomes "/media/".
    const std::string prefix = folder == "/" ? folder : folder + "/";
    for (int n = 1; n <= MAX_NUMBER; n++) {
        char name[32];
        snprintf(name, sizeof name, "orvane-screen-%03d", n);
        const std::string large_name = std::string(name) + "-x" + std::to_string(scale) + ".png";
        const std::string small = prefix + name + ".png";
        const std::string large = prefix + large_name;
        // One taken name is enough to skip the number: with only 001-x4 there, a shot at scale 4
        // becomes 002.
        if (access(small.c_str(), F_OK) == 0 || access(large.c_str(), F_OK) == 0) continue;
        const int a = create(small);
        if (a < 0 && errno == EEXIST) continue;  // taken meanwhile
        if (a < 0) {
            snprintf(message, size, "Screenshot failed: cannot write %s: %s", small.c_str(), strerror(errno));
            return 0;
        }
        const int b = create(large);
        if (b < 0) {
            // Saved because close and unlink may change errno.
            const int e = errno;
            close(a);
            unlink(small.c_str());
            if (e == EEXIST) continue;
            snprintf(message, size, "Screenshot failed: cannot write %s: %s", large.c_str(), strerror(e));
            return 0;
        }
        const bool ok_small = write_png(a, 1);
        // Copied before the second write can overwrite it. That write runs even if the first
        // failed, which also closes b.
        const int e_small = errno;
        const bool ok_large = write_png(b, scale);
        const int e_large = errno;
        if (!ok_small || !ok_large) {
            unlink(small.c_str());
            unlink(large.c_str());
            snprintf(message, size, "Screenshot failed: cannot write %s: %s", (ok_small ? large : small).c_str(),
                     strerror(ok_small ? e_large : e_small));
            return 0;
        }
        snprintf(message, size, "Screenshot: %s and %s", small.c_str(), large_name.c_str());
        return 1;
    }
    snprintf(message, size, "Screenshot failed: %sorvane-screen-001.png to -%03d.png are all taken", prefix.c_str(),
             MAX_NUMBER);
    return 0;
}
