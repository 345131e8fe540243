// orvane-sim: runs the firmware headless on a card directory, driven by a script.
//
// usage: orvane-sim [--audio] CARD_DIR [SCRIPT]
// The script (or standard input) holds one command a line: press/release/key KEY, wait MS,
// lcd FILE, print channels|inputs, radio FILE, tones FILE, quit. A radio log has one line per bus
// transfer (virtual time in ms, module, bytes in hex), per PPM frame ("ppm", notch and pulse widths
// in microseconds) and per USB joystick report ("hid", bytes in hex). A tones log has one line per
// tone started: virtual time in ms, frequency in Hz, duration in ms, volume 0-100.
// Without --audio no sound device is touched and runs are deterministic; with it the tones also
// play on the host's default audio output and virtual time keeps to the wall clock.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/headless.h"
#include "host/inputs.h"
#include "mixer/mixer.h"

namespace {
constexpr uint32_t QUIT_LIMIT_MS = 60000;
constexpr uint32_t KEY_HOLD_MS = 100;

enum class Op { Press, Release, Key, Wait, Lcd, PrintChannels, PrintInputs, Radio, Tones, Quit };

struct Command {
    Op op;
    SimKey key;
    uint32_t ms;
    std::string path;
};

std::string absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') j++;
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

bool parse_ms(const std::string &s, uint32_t *ms) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    *ms = static_cast<uint32_t>(strtoul(s.c_str(), nullptr, 10));
    return true;
}

// Returns an empty string when the line is a command (or blank), else what is wrong with it.
std::string parse_line(const std::string &raw, std::vector<Command> *out) {
    std::string line = raw.substr(0, raw.find('#'));
    const std::vector<std::string> w = words(line);
    if (w.empty()) return "";
    const std::string &cmd = w[0];
    Command c{};
    if (cmd == "press" || cmd == "release" || cmd == "key") {
        if (w.size() != 2) return "'" + cmd + "' takes one key";
        if (!SIM_ParseKey(w[1].c_str(), &c.key)) return "unknown key '" + w[1] + "'";
        c.op = cmd == "press" ? Op::Press : cmd == "release" ? Op::Release : Op::Key;
    } else if (cmd == "wait") {
        if (w.size() != 2 || !parse_ms(w[1], &c.ms)) return "'wait' takes a number of milliseconds";
        c.op = Op::Wait;
    } else if (cmd == "lcd" || cmd == "radio" || cmd == "tones") {
        if (w.size() != 2) return "'" + cmd + "' takes one file name";
        c.op = cmd == "lcd" ? Op::Lcd : cmd == "radio" ? Op::Radio : Op::Tones;
        c.path = absolute(w[1]);
    } else if (cmd == "print") {
        if (w.size() != 2 || (w[1] != "channels" && w[1] != "inputs")) return "'print' takes 'channels' or 'inputs'";
        c.op = w[1] == "channels" ? Op::PrintChannels : Op::PrintInputs;
    } else if (cmd == "quit") {
        if (w.size() != 1) return "'quit' takes nothing";
        c.op = Op::Quit;
    } else {
        return "unknown command '" + cmd + "'";
    }
    out->push_back(c);
    return "";
}

FILE *radio_file;
FILE *tone_file;

void on_frame(const SimBusFrame &f, void *) {
    fprintf(radio_file, "%u %d", f.time_ms, f.module);
    for (int i = 0; i < f.length; i++) fprintf(radio_file, " %02x", f.bytes[i]);
    fputc('\n', radio_file);
}

void on_ppm(const SimPpm &p, void *) {
    fprintf(radio_file, "%u ppm %u", p.time_ms, p.notch_us);
    for (int i = 0; i < p.count; i++) fprintf(radio_file, " %u", static_cast<unsigned>(p.widths[i]));
    fputc('\n', radio_file);
}

void on_hid(const SimHidReport &r, void *) {
    fprintf(radio_file, "%u hid", r.time_ms);
    for (int i = 0; i < r.length; i++) fprintf(radio_file, " %02x", static_cast<uint8_t>(r.bytes[i]));
    fputc('\n', radio_file);
}

void on_tone(const SimTone &t, void *) {
    fprintf(tone_file, "%u %u %u %u\n", t.time_ms, t.frequency, t.ms, t.volume);
}

FILE *open_log(const std::string &path, FILE *old) {
    if (old) fclose(old);
    FILE *f = fopen(path.c_str(), "w");
    if (!f) fprintf(stderr, "orvane-sim: cannot write %s\n", path.c_str());
    return f;
}

int run(const std::vector<Command> &commands) {
    for (const Command &c : commands) {
        switch (c.op) {
        case Op::Press: SIM_KeyDown(c.key); break;
        case Op::Release: SIM_KeyUp(c.key); break;
        case Op::Key:
            SIM_KeyDown(c.key);
            SIM_Run(KEY_HOLD_MS);
            SIM_KeyUp(c.key);
            break;
        case Op::Wait: SIM_Run(c.ms); break;
        case Op::Lcd:
            if (!SIM_WriteScreen(c.path.c_str())) {
                fprintf(stderr, "orvane-sim: cannot write %s\n", c.path.c_str());
                return 1;
            }
            break;
        case Op::PrintChannels:
            printf("channels:");
            for (int i = 0; i < NUM_OUT_CHANNELS; i++) printf(" %d", static_cast<int>(Channels[i]));
            printf("\n");
            break;
        case Op::PrintInputs:
            printf("inputs:");
            for (int i = 1; i <= NUM_TX_INPUTS; i++) printf(" %d", static_cast<int>(CHAN_ReadInput(i)));
            printf("\n");
            break;
        case Op::Radio:
            radio_file = open_log(c.path, radio_file);
            if (!radio_file) return 1;
            SIM_SetBusObserver(on_frame, nullptr);
            SIM_SetPpmObserver(on_ppm, nullptr);
            SIM_SetHidObserver(on_hid, nullptr);
            break;
        case Op::Tones:
            tone_file = open_log(c.path, tone_file);
            if (!tone_file) return 1;
            SIM_SetToneObserver(on_tone, nullptr);
            break;
        case Op::Quit: {
            SimKey power;
            SIM_ParseKey("\\", &power);
            SIM_KeyDown(power);
            if (!SIM_RunUntilExit(QUIT_LIMIT_MS)) {
                fprintf(stderr, "orvane-sim: the firmware did not end within %u ms of the power key\n", QUIT_LIMIT_MS);
                return 1;
            }
            fflush(stdout);
            return SIM_ExitCode();
        }
        }
    }
    return 0;
}
}  // namespace

int main(int argc, char **argv) {
    // --audio: the tones play on the default audio output, in real time.
    const bool audio = argc > 1 && strcmp(argv[1], "--audio") == 0;
    if (audio) {
        argv++;
        argc--;
    }
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: orvane-sim [--audio] CARD_DIR [SCRIPT]\n");
        return 2;
    }
    FILE *script = stdin;
    if (argc == 3) {
        script = fopen(argv[2], "r");
        if (!script) {
            fprintf(stderr, "orvane-sim: cannot read script %s\n", argv[2]);
            return 2;
        }
    }
    std::vector<Command> commands;
    std::string line;
    int number = 0;
    for (int ch; (ch = fgetc(script)) != EOF || !line.empty();) {
        if (ch != '\n' && ch != EOF) {
            line += static_cast<char>(ch);
            continue;
        }
        number++;
        const std::string error = parse_line(line, &commands);
        if (!error.empty()) {
            fprintf(stderr, "orvane-sim: line %d: %s\n", number, error.c_str());
            return 2;
        }
        line.clear();
        if (ch == EOF) break;
    }
    if (script != stdin) fclose(script);

    SIM_Boot(absolute(argv[1]).c_str(), 0, audio);
    const int rc = run(commands);
    SIM_StopAudio();
    fflush(stdout);
    if (radio_file) fclose(radio_file);
    if (tone_file) fclose(tone_file);
    // Without quit the run ends here, as if the power were cut: nothing is saved.
    _exit(rc);
}
