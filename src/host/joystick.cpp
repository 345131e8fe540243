#include "host/joystick.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/misc.h"
#include "host/lcd.h"

namespace {
constexpr int PATH_SIZE = 1024;
constexpr int DEVICE_PATH_SIZE = PATH_SIZE + 32;  // the folder, a slash and a device's name
constexpr int32_t AXIS_HALF = 32767;  // a joystick axis runs -32767..32767
constexpr int32_t VALUE_HALF = 10000;

// What an axis moves.
struct AxisMap {
    int8_t control;  // a HostAnalog, or -1 for none
    bool reversed;
};

// Game controllers number their axes left stick across and down, left trigger, right stick across
// and down, right trigger: the sticks move the sticks (down is the high end), the triggers the knobs.
constexpr AxisMap default_map[JOY_MAX_AXES] = {
    {ANALOG_LEFT_H, false}, {ANALOG_LEFT_V, true}, {ANALOG_KNOB1, false}, {ANALOG_RIGHT_H, false},
    {ANALOG_RIGHT_V, true}, {ANALOG_KNOB2, false}, {-1, false},          {-1, false},
};

// The controls by the names of their inputs.
struct ControlName {
    const char *name;
    int8_t control;
};
constexpr ControlName control_names[] = {
    {"RIGHT_H", ANALOG_RIGHT_H}, {"LEFT_V", ANALOG_LEFT_V}, {"RIGHT_V", ANALOG_RIGHT_V}, {"LEFT_H", ANALOG_LEFT_H},
    {"AUX4", ANALOG_KNOB1},      {"AUX5", ANALOG_KNOB2},    {"none", -1},
};

// A descriptor, -1 for none, kept so that the zero-filled record means none (the headless backend
// puts every record back to its state at program load, before any constructor ran).
struct Descriptor {
    int plus_one;
};
int get(const Descriptor &d) { return d.plus_one - 1; }
void set(Descriptor *d, int fd) { d->plus_one = fd + 1; }

struct Joystick {
    char folder[PATH_SIZE];
    Descriptor watch;         // inotify
    Descriptor folder_watch;  // its watch on the folder, -1 while the folder does not exist
    Descriptor parent_watch;  // meanwhile a watch on the folder above, for the folder to come
    bool look;                // the folder changed: look for a joystick at the next poll
    Descriptor fd;            // the device
    bool evdev;             // an event device (else a joystick device)
    char path[DEVICE_PATH_SIZE];
    char name[128];
    // Event devices: the axis number of each absolute axis code (in code order, as the joystick
    // devices number them), and each axis's range.
    int8_t axis_of_code[ABS_CNT];
    int32_t min[JOY_MAX_AXES], max[JOY_MAX_AXES];
    uint8_t pending[sizeof(input_event)];  // a part of an event read so far
    size_t pending_length;
    AxisMap map[JOY_MAX_AXES];
    char mapping_note[160];  // what was wrong with the mapping file
    char gone[DEVICE_PATH_SIZE];          // the device last let go
    char refused[DEVICE_PATH_SIZE + 64];  // a device that could not be opened, and why
    char description[2 * DEVICE_PATH_SIZE];
    unsigned changes;  // devices taken and let go
};
Joystick joy;

bool starts_with_number(const char *name, const char *prefix, int *number) {
    const size_t n = strlen(prefix);
    if (strncmp(name, prefix, n) != 0 || !name[n]) return false;
    for (const char *p = name + n; *p; p++)
        if (*p < '0' || *p > '9') return false;
    *number = atoi(name + n);
    return true;
}

void describe() {
    if (get(joy.fd) >= 0)
        snprintf(joy.description, sizeof joy.description, "Joystick: %s on %s", joy.name, joy.path);
    else if (joy.refused[0])
        snprintf(joy.description, sizeof joy.description, "Joystick: %s", joy.refused);
    else if (joy.gone[0])
        snprintf(joy.description, sizeof joy.description, "Joystick: none (%s was unplugged)", joy.gone);
    else
        snprintf(joy.description, sizeof joy.description, "Joystick: none in %s (one plugged in is taken at once)",
                 joy.folder);
    if (joy.mapping_note[0]) {
        const size_t n = strlen(joy.description);
        snprintf(joy.description + n, sizeof joy.description - n, "; %s", joy.mapping_note);
    }
}

void apply_axis(int axis, int32_t raw) {
    if (axis < 0 || axis >= JOY_MAX_AXES || joy.map[axis].control < 0) return;
    int32_t v = static_cast<int32_t>(static_cast<int64_t>(raw) * VALUE_HALF / AXIS_HALF);
    if (joy.map[axis].reversed) v = -v;
    LCD_SetAnalogValue(static_cast<HostAnalog>(joy.map[axis].control), v);
}

// An event device's value on the joystick scale.
int32_t scaled(int axis, int32_t value) {
    const int64_t span = static_cast<int64_t>(joy.max[axis]) - joy.min[axis];
    if (span <= 0) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(value) - joy.min[axis]) * 2 * AXIS_HALF / span - AXIS_HALF);
}

// Reads the position of every axis of an event device (at the start and after dropped events).
void sync_event_axes() {
    for (int code = 0; code < ABS_CNT; code++) {
        const int axis = joy.axis_of_code[code];
        input_absinfo info;
        if (axis < 0 || ioctl(get(joy.fd), EVIOCGABS(code), &info) != 0) continue;
        joy.min[axis] = info.minimum;
        joy.max[axis] = info.maximum;
        apply_axis(axis, scaled(axis, info.value));
    }
}

bool has_bit(const unsigned long *bits, int n) {
    constexpr int BITS = 8 * sizeof(unsigned long);
    return (bits[n / BITS] >> (n % BITS)) & 1;
}

// An event device is a joystick when it has absolute X and Y axes and a joystick or gamepad button.
bool event_device_is_joystick(int fd) {
    constexpr int BITS = 8 * sizeof(unsigned long);
    unsigned long abs_bits[(ABS_CNT + BITS - 1) / BITS] = {};
    unsigned long key_bits[(KEY_CNT + BITS - 1) / BITS] = {};
    if (ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs_bits), abs_bits) < 0) return false;
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof key_bits), key_bits) < 0) return false;
    if (!has_bit(abs_bits, ABS_X) || !has_bit(abs_bits, ABS_Y)) return false;
    bool button = false;
    for (int b = BTN_JOYSTICK; b < BTN_DIGI; b++) button = button || has_bit(key_bits, b);
    if (!button) return false;
    memset(joy.axis_of_code, -1, sizeof joy.axis_of_code);
    int axes = 0;
    for (int code = 0; code < ABS_CNT && axes < JOY_MAX_AXES; code++)
        if (has_bit(abs_bits, code)) joy.axis_of_code[code] = static_cast<int8_t>(axes++);
    return true;
}

// Opens the device at path; true when it is a joystick now in use.
bool take(const char *path, bool evdev) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (!joy.refused[0]) snprintf(joy.refused, sizeof joy.refused, "cannot read %s: %s", path, strerror(errno));
        return false;
    }
    if (evdev && !event_device_is_joystick(fd)) {
        close(fd);
        return false;
    }
    set(&joy.fd, fd);
    joy.evdev = evdev;
    joy.pending_length = 0;
    strlcpy(joy.path, path, sizeof joy.path);
    joy.name[0] = 0;
    const int got = ioctl(fd, evdev ? EVIOCGNAME(sizeof joy.name) : JSIOCGNAME(sizeof joy.name), joy.name);
    if (got <= 0 || !joy.name[0]) {
        // Not a device the kernel names (a test's pipe): its file name.
        const char *slash = strrchr(path, '/');
        strlcpy(joy.name, slash ? slash + 1 : path, sizeof joy.name);
    }
    joy.name[sizeof joy.name - 1] = 0;
    if (evdev) sync_event_axes();  // a joystick device sends its positions itself when opened
    joy.refused[0] = 0;
    joy.gone[0] = 0;
    joy.changes++;
    return true;
}

// Takes the first joystick of the folder: joystick devices by number, then event devices.
void look_for_joystick() {
    joy.refused[0] = 0;
    DIR *dir = opendir(joy.folder);
    if (!dir) return;
    int numbers[2][64];
    int counts[2] = {0, 0};
    while (dirent *e = readdir(dir)) {
        int n;
        const int kind = starts_with_number(e->d_name, "js", &n) ? 0 : starts_with_number(e->d_name, "event", &n) ? 1 : -1;
        if (kind >= 0 && counts[kind] < 64) numbers[kind][counts[kind]++] = n;
    }
    closedir(dir);
    for (int kind = 0; kind < 2; kind++) {
        // In number order, so that the first device found does not depend on the folder's order.
        for (int i = 1; i < counts[kind]; i++)
            for (int j = i; j > 0 && numbers[kind][j - 1] > numbers[kind][j]; j--) {
                const int t = numbers[kind][j];
                numbers[kind][j] = numbers[kind][j - 1];
                numbers[kind][j - 1] = t;
            }
        for (int i = 0; i < counts[kind]; i++) {
            char path[DEVICE_PATH_SIZE];
            snprintf(path, sizeof path, "%s/%s%d", joy.folder, kind == 0 ? "js" : "event", numbers[kind][i]);
            if (take(path, kind == 1)) return;
        }
    }
}

void let_go() {
    if (get(joy.fd) < 0) return;
    close(get(joy.fd));
    set(&joy.fd, -1);
    strlcpy(joy.gone, joy.path, sizeof joy.gone);
    joy.changes++;
}

// Devices come and go in the folder; their permissions are set just after they come.
void watch_folder() {
    const int watch = get(joy.watch);
    if (watch < 0 || get(joy.folder_watch) >= 0) return;
    set(&joy.folder_watch, inotify_add_watch(watch, joy.folder, IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO));
    if (get(joy.folder_watch) >= 0) {
        if (get(joy.parent_watch) >= 0) inotify_rm_watch(watch, get(joy.parent_watch));
        set(&joy.parent_watch, -1);
        return;
    }
    if (get(joy.parent_watch) >= 0) return;
    char parent[PATH_SIZE];
    strlcpy(parent, joy.folder, sizeof parent);
    char *slash = strrchr(parent, '/');
    if (!slash) return;
    *(slash == parent ? slash + 1 : slash) = 0;
    set(&joy.parent_watch, inotify_add_watch(watch, parent, IN_CREATE | IN_MOVED_TO));
}

// Reads the mapping file: lines "axisN = CONTROL", "-CONTROL" for a reversed axis, "none" for an
// axis that moves nothing; ';' or '#' starts a comment. A file that is there replaces the default
// mapping; one with a line that is not understood leaves the default in use, and says so.
void read_mapping(const char *file) {
    memcpy(joy.map, default_map, sizeof joy.map);
    joy.mapping_note[0] = 0;
    if (!file) return;
    FILE *f = fopen(file, "r");
    if (!f) return;
    AxisMap map[JOY_MAX_AXES];
    for (AxisMap &m : map) m = {-1, false};
    char line[256];
    int number = 0;
    const char *slash = strrchr(file, '/');
    const char *shown = slash ? slash + 1 : file;
    while (fgets(line, sizeof line, f)) {
        number++;
        line[strcspn(line, ";#\r\n")] = 0;
        char key[32], value[32], rest[2];
        const int n = sscanf(line, " %31[^= \t] = %31s %1s", key, value, rest);
        if (n <= 0) continue;  // blank
        int axis = -1;
        if (n == 2 && !starts_with_number(key, "axis", &axis)) axis = -1;
        const bool reversed = value[0] == '-';
        int control = -2;
        for (const ControlName &c : control_names)
            if (n == 2 && strcasecmp(value + (reversed ? 1 : 0), c.name) == 0) control = c.control;
        if (axis < 0 || axis >= JOY_MAX_AXES || control == -2 || (reversed && control < 0)) {
            snprintf(joy.mapping_note, sizeof joy.mapping_note, "%s line %d not understood: default axes", shown, number);
            fclose(f);
            return;
        }
        map[axis] = {static_cast<int8_t>(control), reversed};
    }
    fclose(f);
    memcpy(joy.map, map, sizeof joy.map);
}

// Applies what the device sent; false when it has to be let go. *moved tells whether it sent any.
bool read_device(bool *moved) {
    for (;;) {
        const size_t size = joy.evdev ? sizeof(input_event) : sizeof(js_event);
        uint8_t buf[64 * sizeof(input_event)];
        memcpy(buf, joy.pending, joy.pending_length);
        const ssize_t n = read(get(joy.fd), buf + joy.pending_length, sizeof buf - joy.pending_length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        if (n <= 0) return false;  // vanished (a pipe's writer went away: end of file)
        *moved = true;
        const size_t total = joy.pending_length + static_cast<size_t>(n);
        size_t at = 0;
        for (; at + size <= total; at += size) {
            if (joy.evdev) {
                input_event e;
                memcpy(&e, buf + at, sizeof e);
                if (e.type == EV_ABS && e.code < ABS_CNT && joy.axis_of_code[e.code] >= 0)
                    apply_axis(joy.axis_of_code[e.code], scaled(joy.axis_of_code[e.code], e.value));
                else if (e.type == EV_SYN && e.code == SYN_DROPPED)
                    sync_event_axes();
            } else {
                js_event e;
                memcpy(&e, buf + at, sizeof e);
                if ((e.type & ~JS_EVENT_INIT) == JS_EVENT_AXIS) apply_axis(e.number, e.value);
            }
        }
        joy.pending_length = total - at;
        memcpy(joy.pending, buf + at, joy.pending_length);
    }
}
}  // namespace

void JOY_Open(const char *folder, const char *mapping_file) {
    JOY_Close();
    strlcpy(joy.folder, folder, sizeof joy.folder);
    joy.gone[0] = 0;
    read_mapping(mapping_file);
    set(&joy.watch, inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    watch_folder();
    look_for_joystick();
    describe();
}

int JOY_Poll(void) {
    if (!joy.folder[0]) return 0;
    const bool had = get(joy.fd) >= 0;
    const unsigned changes = joy.changes;
    const char was_refused = joy.refused[0];
    bool moved = false;
    if (get(joy.fd) >= 0 && !read_device(&moved)) let_go();
    if (get(joy.watch) >= 0) {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = read(get(joy.watch), buf, sizeof buf)) > 0) joy.look = true;
    }
    watch_folder();  // a folder that did not exist may have come
    if (get(joy.fd) < 0 && (joy.look || had)) {
        joy.look = false;
        look_for_joystick();
    }
    const bool changed = changes != joy.changes || was_refused != joy.refused[0];
    if (changed) describe();
    return changed || moved ? 1 : 0;
}

void JOY_Descriptors(int *device, int *folder) {
    *device = get(joy.fd);
    *folder = get(joy.watch);
}

const char *JOY_Description(void) { return joy.folder[0] ? joy.description : ""; }

void JOY_Close(void) {
    if (get(joy.fd) >= 0) close(get(joy.fd));
    if (get(joy.watch) >= 0) close(get(joy.watch));
    set(&joy.fd, -1);
    set(&joy.watch, -1);
    set(&joy.folder_watch, -1);
    set(&joy.parent_watch, -1);
    joy.folder[0] = 0;
}
