/*
 * Gives tests a scratch card directory, a firmware run on virtual time, and a way to start built
 * programs as child processes. A Card owns its directory from construction to destruction; a Sim
 * boots on such a path, and its key and wait calls drive the firmware through the SIM_ functions.
 * What the firmware emits comes back through static callbacks that receive the object as a void
 * pointer and append to its vectors. The observers and the working directory belong to the whole
 * process, so whoever sets them up must also put them back.
 */
#include "support/sim.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/inputs.h"
#include "mixer/mixer.h"

namespace orvane_test {
namespace {
// Runs may leave the firmware's files open (a font stays open while selected); with many runs in
// one process the descriptor limit must not be what stops a test.
void raise_file_limit() {
    // Once is enough, as the limit holds for the whole process. If raising it fails, the tests go
    // on with the old one.
    static bool done = false;
    if (done) return;
    done = true;
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// The directory the tests started in (beside the test binary): tests may run in a card directory
// that is gone when they report.
const std::string start_directory = [] {
    // Runs during static initialization, before any test can change the directory.
    char cwd[PATH_MAX];
    return std::string(getcwd(cwd, sizeof cwd) ? cwd : ".");
}();

std::string scratch_root() {
    const char *tmp = getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the scratch paths would start at the file system
    // root.
    return std::string(tmp && *tmp ? tmp : "/tmp");
}

void remove_tree(const std::string &path) {
    const std::string cmd = "rm -rf '" + path + "'";
    if (system(cmd.c_str()) != 0) {
        // Leftovers in the scratch space do no harm.
    }
}

void make_parents(const std::string &file) {
    // Creates each prefix that ends before a slash: "/tmp/c/models/m.ini" makes /tmp, /tmp/c and
    // /tmp/c/models, but not the last component. mkdir fails harmlessly on those that exist.
    for (size_t i = 1; i < file.size(); i++) {
        if (file[i] == '/') mkdir(file.substr(0, i).c_str(), 0755);
    }
}

// Reads to end of file, which a pipe reaches only when every copy of its write end is closed.
std::string read_fd(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}
}  // namespace

Card::Card() {
    std::string tmpl = scratch_root() + "/orvane-card-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) abort();
    path_ = buf.data();
}

Card::~Card() { remove_tree(path_); }

void Card::write(const std::string &relative, const std::string &content) const {
    const std::string f = file(relative);
    make_parents(f);
    std::ofstream out(f, std::ios::binary);
    out << content;
}

void Card::make_dir(const std::string &relative) const {
    const std::string d = file(relative);
    // The added slash makes the last component count as a parent, so it is created too.
    make_parents(d + "/");
}

std::string Card::read(const std::string &relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Card::exists(const std::string &relative) const { return access(file(relative).c_str(), F_OK) == 0; }

std::string Card::stamp(const std::string &relative) const {
    struct stat st;
    if (stat(file(relative).c_str(), &st) != 0) return "missing";
    // Nanoseconds and the inode catch a rewrite within the same second and a replacement by a new
    // file of equal size.
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

// The observer keeps a bare pointer to this object, which must stay in place until detach.
void Reports::attach() { SIM_SetReportObserver(on_report, this); }
void Reports::detach() { SIM_SetReportObserver(nullptr, nullptr); }
void Reports::on_report(const char *text, void *self) { static_cast<Reports *>(self)->lines_.push_back(text); }

// All words must occur in the same report, in any order and also inside longer words.
bool Reports::has(std::initializer_list<const char *> words) const {
    for (const std::string &line : lines_) {
        bool all = true;
        for (const char *w : words) all = all && line.find(w) != std::string::npos;
        if (all) return true;
    }
    return false;
}

std::ostream &operator<<(std::ostream &out, const Reports &reports) {
    out << "reports:";
    for (const std::string &line : reports.all()) out << "\n  " << line;
    return out;
}

void Card::copy_bundled_card() const {
    // The "/." copies the directory's contents, hidden files included, rather than the directory
    // itself.
    const std::string cmd = "cp -r '" ORVANE_SOURCE_DIR "/filesystem/k7zr/.' '" + path_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot copy the bundled card";
}

void CardTest::SetUp() {
    SIM_Reset();
    reports.attach();
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) saved_cwd_ = cwd;
    ASSERT_EQ(chdir(card.path().c_str()), 0);
}

void CardTest::TearDown() {
    reports.detach();
    // The card member is destroyed after TearDown, so the process leaves the directory before it
    // is removed.
    if (!saved_cwd_.empty() && chdir(saved_cwd_.c_str()) != 0) {
        // The next test starts from wherever this one ended.
    }
}

std::string MissingDirectory() { return scratch_root() + "/orvane-no-such-card-" + std::to_string(getpid()); }

Sim::Sim(const std::string &card_dir, uint32_t clock_origin) {
    raise_file_limit();
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) saved_cwd_ = cwd;
    SIM_Boot(card_dir.c_str(), clock_origin);
    // Attached after the boot, so nothing emitted during the boot is recorded here.
    radio_.attach();
    SIM_SetToneObserver(on_tone, this);
    reports_.attach();
}

Sim::~Sim() {
    // The observers point into this object and must be gone before its members are.
    reports_.detach();
    radio_.detach();
    SIM_SetToneObserver(nullptr, nullptr);
    if (!saved_cwd_.empty() && chdir(saved_cwd_.c_str()) != 0) {
        // The next test starts from wherever the last one ended.
    }
}

void Sim::press(const char *key) {
    SimKey k;
    if (!SIM_ParseKey(key, &k)) {
        ADD_FAILURE() << "unknown key " << key;
        return;
    }
    SIM_KeyDown(k);
}

void Sim::release(const char *key) {
    SimKey k;
    if (!SIM_ParseKey(key, &k)) {
        ADD_FAILURE() << "unknown key " << key;
        return;
    }
    SIM_KeyUp(k);
}

void Sim::key(const char *key, uint32_t hold_ms) {
    press(key);
    wait(hold_ms);
    release(key);
}

void Sim::wait(uint32_t ms) { SIM_Run(ms); }
bool Sim::run_until_exit(uint32_t max_ms) { return SIM_RunUntilExit(max_ms) != 0; }
bool Sim::switch_off(uint32_t max_ms) {
    constexpr uint32_t ASK_MS = 300;  // the question comes at the pass after the press
    // Without a question the firmware ends within ASK_MS and the key stays down. Otherwise a
    // second press answers it, and max_ms bounds only that second run: with the default, the whole
    // call takes up to 300 + 2000 ms.
    press("\\");
    if (run_until_exit(ASK_MS)) return true;
    release("\\");
    press("\\");
    return run_until_exit(max_ms);
}

bool Sim::ended() const { return SIM_Ended() != 0; }
int Sim::exit_code() const { return SIM_ExitCode(); }
uint32_t Sim::now() const { return SIM_Now(); }

std::vector<std::string> Sim::screen() const { return CurrentScreen(); }

std::vector<std::string> CurrentScreen() {
    const uint8_t *fb = HOST_Framebuffer();
    std::vector<std::string> rows;
    for (int y = 0; y < HOST_LCD_HEIGHT; y++) {
        std::string row;
        // The framebuffer holds three bytes a pixel, row after row; the first byte alone decides
        // between ink and background.
        for (int x = 0; x < HOST_LCD_WIDTH; x++) row += fb[(y * HOST_LCD_WIDTH + x) * 3] == HOST_INK ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

int32_t Sim::channel(int index) const { return Channels[index]; }
int32_t Sim::input(int number) const { return CHAN_ReadInput(number); }

void Sim::clear_observed() {
    radio_.clear();
    tones_.clear();
    reports_.clear();
}

void Sim::on_tone(const SimTone &t, void *self) { static_cast<Sim *>(self)->tones_.push_back(t); }

::testing::AssertionResult ScreenMatches(const std::vector<std::string> &screen, int x, int y,
                                         const std::vector<std::string> &expected, const std::string &name) {
    std::string diff;
    for (size_t r = 0; r < expected.size(); r++) {
        // The region must start on the screen: at() and substr() throw otherwise. A row cut off by
        // the right edge comes back shorter and counts as a difference.
        const std::string got = screen.at(y + r).substr(x, expected[r].size());
        if (got != expected[r]) diff += "  row " + std::to_string(y + r) + ": want " + expected[r] + "\n           got  " + got + "\n";
    }
    if (diff.empty()) return ::testing::AssertionSuccess();
    const std::string file = start_directory + "/" + name + ".actual.pbm";
    if (FILE *f = fopen(file.c_str(), "w")) {
        // In a plain PBM 1 is black, so ink shows dark.
        fprintf(f, "P1\n%d %d\n", HOST_LCD_WIDTH, HOST_LCD_HEIGHT);
        for (const std::string &row : screen) {
            for (char c : row) fputc(c == '#' ? '1' : '0', f);
            fputc('\n', f);
        }
        fclose(f);
    }
    return ::testing::AssertionFailure() << "screen differs (actual written to " << file << "):\n" << diff;
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A final newline adds no entry, while blank lines in between stay as empty ones: "a\n\nb\n"
    // gives three.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

RunResult RunProgram(const std::string &program, const std::vector<std::string> &args, const std::string &stdin_text) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) abort();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // After dup2 the originals must go: a child still holding in[1] would never see the end of
        // its own input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char *> argv;
        std::string path = program;
        argv.push_back(path.data());
        // execv takes pointers to writable text. The copy is complete before the pointers are
        // taken, so they stay valid.
        std::vector<std::string> copy = args;
        for (std::string &a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    // The parent's copies of the child's ends must close, or read_fd would wait forever for the
    // end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Scripts are small: they fit the pipe, so write all before reading.
    if (write(in[1], stdin_text.data(), stdin_text.size()) < 0) {
    }
    // Tells the child that its input is over; a program reading to the end would otherwise not
    // finish.
    close(in[1]);
    RunResult r;
    r.out = read_fd(out[0]);
    r.err = read_fd(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is reported the way shells do: SIGABRT (6) gives 134.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

RunResult RunSimProgram(const std::vector<std::string> &args, const std::string &stdin_text) {
    return RunProgram(ORVANE_SIM_PATH, args, stdin_text);
}

RunResult RunDatalogReader(const std::vector<std::string> &args) { return RunProgram(ORVANE_DATALOG_PATH, args); }

}  // namespace orvane_test
