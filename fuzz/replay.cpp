// Replay of a fuzz target with the ordinary compiler, for every test run: the target's committed
// seeds, then a fixed number of mutations of them, the same on every run.
//
// usage: replay_NAME CORPUS_DIR [MUTATIONS]
// Fails when the corpus holds no seed, or when the target leaves the working directory changed;
// a crash or a sanitizer report ends the process as it would end the fuzzer, and
// leaves the input that caused it as replay-crash.bin in the working directory.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {
constexpr unsigned DEFAULT_MUTATIONS = 1000;
constexpr size_t MAX_LEN = 64 * 1024;

using Input = std::vector<uint8_t>;

// xorshift32: the same mutations on every run and every host.
uint32_t state = 0x4f72766e;
uint32_t next(uint32_t range) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return range ? state % range : 0;
}

// Bytes that mean something to the readers: separators of the card files, signs, line ends, and
// the ends of the integer ranges.
const uint8_t special_bytes[] = {0, 1, 0x7f, 0x80, 0xff, '\n', '\r', '=', '[', ']', ',', '-', ';', '#', ' ', '0', '9'};
const char *const special_texts[] = {"99999999999999999999", "-2147483649", "4294967296", "65536", "256", "\n[", "=\n"};

void mutate(Input &in, const std::vector<Input> &seeds) {
    const unsigned steps = 1 + next(4);
    for (unsigned s = 0; s < steps; s++) {
        const size_t at = in.empty() ? 0 : next(static_cast<uint32_t>(in.size()));
        switch (next(8)) {
        case 0:  // flip a bit
            if (!in.empty()) in[at] ^= static_cast<uint8_t>(1u << next(8));
            break;
        case 1:  // any byte
            if (!in.empty()) in[at] = static_cast<uint8_t>(next(256));
            break;
        case 2:  // a byte the readers look for
            if (!in.empty()) in[at] = special_bytes[next(sizeof special_bytes)];
            break;
        case 3: {  // insert a run of one byte
            const Input run(1 + next(16), static_cast<uint8_t>(next(256)));
            in.insert(in.begin() + static_cast<long>(at), run.begin(), run.end());
            break;
        }
        case 4: {  // erase a stretch
            const size_t n = std::min<size_t>(in.size() - at, 1 + next(64));
            in.erase(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + n));
            break;
        }
        case 5: {  // insert a number no field holds
            const char *t = special_texts[next(sizeof special_texts / sizeof *special_texts)];
            in.insert(in.begin() + static_cast<long>(at), t, t + strlen(t));
            break;
        }
        case 6: {  // splice in a piece of another seed, the first byte (the kind) kept
            const Input &other = seeds[next(static_cast<uint32_t>(seeds.size()))];
            if (other.size() < 2) break;
            const size_t from = 1 + next(static_cast<uint32_t>(other.size() - 1));
            const size_t n = std::min<size_t>(other.size() - from, 1 + next(256));
            in.insert(in.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                      other.begin() + static_cast<long>(from + n));
            break;
        }
        default:  // cut the end off
            in.resize(at);
            break;
        }
    }
    if (in.size() > MAX_LEN) in.resize(MAX_LEN);
}

std::vector<std::string> seed_files(const char *dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir);
    if (!d) return names;
    while (const dirent *e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(std::string(dir) + "/" + e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

const Input *current;

// Leaves the input being run where it can be looked at; only calls that are safe in a signal
// handler.
void save_current() {
    if (!current) return;
    const int fd = open("replay-crash.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (write(fd, current->data(), current->size()) >= 0) {
        constexpr char note[] = "replay: the input is in replay-crash.bin\n";
        if (write(2, note, sizeof note - 1) < 0) {
        }
    }
    close(fd);
}

void on_crash(int sig) {
    save_current();
    signal(sig, SIG_DFL);
    raise(sig);
}

bool run(const Input &in, const char *cwd, const char *what) {
    current = &in;
    LLVMFuzzerTestOneInput(in.data(), in.size());
    current = nullptr;
    char now[PATH_MAX];
    if (!getcwd(now, sizeof now) || strcmp(now, cwd) != 0) {
        fprintf(stderr, "replay: %s left the working directory at %s\n", what, now);
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
        return 2;
    }
    const unsigned mutations = argc == 3 ? static_cast<unsigned>(strtoul(argv[2], nullptr, 10)) : DEFAULT_MUTATIONS;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(save_current);
#endif
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, on_crash);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<Input> seeds;
    for (const std::string &name : seed_files(argv[1])) {
        std::ifstream f(name, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        fprintf(stderr, "replay: no seeds in %s\n", argv[1]);
        return 1;
    }
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return 1;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (const Input &seed : seeds)
        if (!run(seed, cwd, "a seed")) return 1;
    for (unsigned m = 0; m < mutations; m++) {
        Input in = seeds[m % seeds.size()];
        mutate(in, seeds);
        if (!run(in, cwd, "a mutation")) return 1;
    }
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long ms = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    printf("replayed %zu seeds and %u mutations of them in %ld ms\n", seeds.size(), mutations, ms);
    return 0;
}
