// orvane-sim: runs the firmware headless on a card directory, driven by a script. The usage text
// below says what it does. A radio log has one line per bus transfer (virtual time in ms, module,
// bytes in hex), per PPM frame ("ppm", notch and pulse widths in microseconds) and per USB joystick
// report ("hid", bytes in hex). A tones log has one line per tone started: virtual time in ms,
// frequency in Hz, duration in ms, volume 0-100.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/headless.h"
#include "host/inputs.h"
#include "host/runner_telemetry.h"
#include "mixer/mixer.h"

namespace {
// Kept apart from HELP because wrong arguments print this line alone, with a pointer to --help,
// while --help prints both in a row.
constexpr char USAGE[] = "usage: orvane-sim [--audio] CARD_DIR [SCRIPT]\n";
constexpr char HELP[] =
    "\n"
    "Runs the firmware without a window on the card directory CARD_DIR (the one that holds tx.ini;\n"
    "the run reads and writes it as the program does), on a virtual clock, driven by the commands\n"
    "of SCRIPT or of standard input, one a line; '#' starts a comment:\n"
    "  press KEY | release KEY   a key goes down | up\n"
    "  key KEY                   press, 100 ms, release\n"
    "  wait MS                   let MS milliseconds of virtual time pass\n"
    "  lcd FILE                  write the screen: PNG, or plain PBM for a name ending in .pbm\n"
    "  print channels | inputs   the 16 output channels | the 30 inputs, on one line\n"
    "  telemetry NAME VALUE      the model's telemetry value NAME (its short name, as the\n"
    "                            screens show it) is received with VALUE, in the units the\n"
    "                            protocols store (Volt1 120 is 12.0 V of a DEVO receiver)\n"
    "  print telemetry           every telemetry value of the model's family, one a line\n"
    "  radio FILE | tones FILE   from now on log every radio bus transfer | every tone\n"
    "  quit                      press the power key and run until the firmware has switched off;\n"
    "                            when it asks first (a save failed), press the power key again\n"
    "KEY is a key of the window: q a w s e d r f t g y h (sticks and knobs), z x c v b n m ,\n"
    "(switches), Shift+A Shift+Q Shift+D Shift+E Shift+S Shift+W Shift+F Shift+R (trims), Left\n"
    "Right Up Down Return Escape, \\ or ' (power). Without quit nothing is saved.\n"
    "A missing CARD_DIR is a missing card: the firmware shows the USB screen.\n"
    "\n"
    "  --audio   also play the tones on the default audio output, in real time\n"
    "  --help    this text\n"
    "\n"
    "Exit codes:\n"
    "  0  the script ran to its end, or quit switched the firmware off\n"
    "  1  the run failed: an output file could not be written, a telemetry value the model's\n"
    "     family does not have or that is out of its range, or the firmware did not switch\n"
    "     off within 60 s of quit\n"
    "  2  wrong arguments, an unreadable script or a malformed script line: nothing ran\n";
constexpr uint32_t QUIT_LIMIT_MS = 60000;
constexpr uint32_t QUIT_ASK_MS = 1000;  // the question comes at the pass after the press
constexpr uint32_t KEY_HOLD_MS = 100;

// A new command needs an entry here, a branch in parse_line, a case in run and its lines in HELP.
// The switch in run has no default, so an entry without a case would do nothing there.
enum class Op { Press, Release, Key, Wait, Lcd, PrintChannels, PrintInputs, PrintTelemetry, Telemetry, Radio, Tones, Quit };

// One checked script line, ready to run. Which fields count depends on op: key for Press, Release
// and Key, ms for Wait, path for the file commands and Telemetry, value for Telemetry alone. The
// others stay zero or empty.
struct Command {
    Op op;
    // Counted from 1, blank and comment lines included. run needs it to name the line when a
    // telemetry value is refused after the boot.
    int line;  // in the script
    SimKey key;
    uint32_t ms;
    std::string path;  // or the telemetry value's name
    int64_t value;
};

// Ties a relative path to the working directory at the time of the call, so a later change of
// directory cannot move the file: "a.png" in /tmp becomes "/tmp/a.png". When the directory cannot
// be read, the path comes back as given.
std::string absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// Splits at blanks, tabs and carriage returns, so a script with CR LF line ends reads the same.
// There is no quoting: a file name with a blank in it becomes two words, and the command is then
// refused for its word count.
std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') j++;
        // j equals i only when trailing blanks ran to the end of the line; the test keeps an empty
        // word out of the list.
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    return w;
}

// Takes digits only, no sign. The limit of 9 digits keeps the largest input, 999999999, within 32
// bits, so strtoul cannot overflow and needs no error check.
bool parse_ms(const std::string &s, uint32_t *ms) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    *ms = static_cast<uint32_t>(strtoul(s.c_str(), nullptr, 10));
    return true;
}

// A whole number with an optional sign, within the range of 32-bit values (signed or not).
bool parse_value(const std::string &s, int64_t *value) {
    // An empty s is fine here: s[0] is then the terminating zero, i is 0 and the next line refuses
    // it. A lone "-" gives i = 1 = size and is refused too.
    size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    // Ten digits are enough for 4294967295 and can never overflow the 64-bit result, so the exact
    // limits are left to the last line: 4294967296 passes here and fails there.
    if (i == s.size() || s.size() - i > 10) return false;
    for (size_t k = i; k < s.size(); k++)
        if (s[k] < '0' || s[k] > '9') return false;
    *value = strtoll(s.c_str(), nullptr, 10);
    return *value >= INT32_MIN && *value <= UINT32_MAX;
}

// Returns an empty string when the line is a command (or blank), else what is wrong with it.
std::string parse_line(const std::string &raw, int number, std::vector<Command> *out) {
    // Without a '#' find gives npos and substr keeps the whole line. The cut comes before the
    // split into words, so a '#' cannot be part of a file name: "lcd a#1.png" would write "a".
    std::string line = raw.substr(0, raw.find('#'));
    const std::vector<std::string> w = words(line);
    if (w.empty()) return "";
    const std::string &cmd = w[0];
    // The braces zero the fields this command does not set.
    Command c{};
    c.line = number;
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
        // Resolved now, before SIM_Boot has been called, so the name means what it meant where the
        // program was started.
        c.path = absolute(w[1]);
    } else if (cmd == "print") {
        if (w.size() != 2 || (w[1] != "channels" && w[1] != "inputs" && w[1] != "telemetry"))
            return "'print' takes 'channels', 'inputs' or 'telemetry'";
        c.op = w[1] == "channels" ? Op::PrintChannels : w[1] == "inputs" ? Op::PrintInputs : Op::PrintTelemetry;
    } else if (cmd == "telemetry") {
        if (w.size() != 3) return "'telemetry' takes a value's name and a number";
        // A first check against all families, so that a misspelt name stops the script before the
        // boot with exit code 2. The model's own family and the value's range are checked by
        // RUNNER_SetTelemetry during the run, where a failure gives exit code 1.
        if (!RUNNER_IsTelemetryName(w[1])) return "no telemetry value is named '" + w[1] + "'";
        if (!parse_value(w[2], &c.value)) return "'" + w[2] + "' is not a whole number a telemetry value can hold";
        c.op = Op::Telemetry;
        c.path = w[1];
    } else if (cmd == "quit") {
        if (w.size() != 1) return "'quit' takes nothing";
        c.op = Op::Quit;
    } else {
        return "unknown command '" + cmd + "'";
    }
    // Reached by a fully valid line only; the returns above leave the list as it was.
    out->push_back(c);
    return "";
}

// Null until the first radio command. The three observers on_frame, on_ppm and on_hid write to it
// without a test, so they may be set only after it has been opened.
FILE *radio_file;
FILE *tone_file;

// A frame of bytes A0 05 on module 2 at 1200 ms gives the line "1200 2 a0 05".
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
    // The report bytes are signed: without the cast, -1 would be widened to an int and print as
    // ffffffff instead of ff.
    for (int i = 0; i < r.length; i++) fprintf(radio_file, " %02x", static_cast<uint8_t>(r.bytes[i]));
    fputc('\n', radio_file);
}

void on_tone(const SimTone &t, void *) {
    fprintf(tone_file, "%u %u %u %u\n", t.time_ms, t.frequency, t.ms, t.volume);
}

// Switches a log to a new file. The old one is closed first, so naming the same file twice starts
// it afresh instead of having two streams on it. On failure the result is null and the caller has
// to end the run, since the observers may still be set.
FILE *open_log(const std::string &path, FILE *old) {
    if (old) fclose(old);
    FILE *f = fopen(path.c_str(), "w");
    if (!f) fprintf(stderr, "orvane-sim: cannot write %s\n", path.c_str());
    return f;
}

// Carries out the commands in order and returns the exit code of the program. The first failure
// ends the run with 1, and commands after a quit are not reached.
int run(const std::vector<Command> &commands) {
    for (const Command &c : commands) {
        switch (c.op) {
        case Op::Press: SIM_KeyDown(c.key); break;
        case Op::Release: SIM_KeyUp(c.key); break;
        case Op::Key:
            SIM_KeyDown(c.key);
            // Virtual time has to pass while the key is down for the firmware to run with it
            // pressed. None is run after the release, so a script that needs a pause before its
            // next key has to add a wait.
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
            // Inputs are numbered from 1, so the last number is included; the channels above are
            // counted from 0.
            for (int i = 1; i <= NUM_TX_INPUTS; i++) printf(" %d", static_cast<int>(CHAN_ReadInput(i)));
            printf("\n");
            break;
        case Op::PrintTelemetry: RUNNER_PrintTelemetry(stdout); break;
        case Op::Telemetry: {
            const std::string error = RUNNER_SetTelemetry(c.path, c.value);
            if (!error.empty()) {
                fprintf(stderr, "orvane-sim: line %d: %s\n", c.line, error.c_str());
                return 1;
            }
            break;
        }
        case Op::Radio:
            radio_file = open_log(c.path, radio_file);
            if (!radio_file) return 1;
            // Set after the file is open, as the observers write to it at once. A second radio
            // command sets the same observers again, now with the new file.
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
            // One backslash, the name a script uses for the power key. It is in the key list, so
            // the result is not tested.
            SIM_ParseKey("\\", &power);
            SIM_KeyDown(power);
            // A save that failed: the firmware asks before it switches off; a second press insists.
            if (!SIM_RunUntilExit(QUIT_ASK_MS)) {
                // Reached when QUIT_ASK_MS went by without an end. The key is still down from the
                // first press, so it is released before it goes down again.
                SIM_KeyUp(power);
                SIM_KeyDown(power);
            }
            // SIM_Ended comes first because the short wait above may already have seen the end,
            // and then there is nothing left to run.
            if (!SIM_Ended() && !SIM_RunUntilExit(QUIT_LIMIT_MS)) {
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

// Reads and checks the whole script before SIM_Boot, so a bad line stops the program with nothing
// done. Commands typed on standard input therefore start only once the input has ended.
int main(int argc, char **argv) {
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printf("%s%s", USAGE, HELP);
        return 0;
    }
    // --audio: the tones play on the default audio output, in real time.
    const bool audio = argc > 1 && strcmp(argv[1], "--audio") == 0;
    if (audio) {
        // Drops the option, so that argv[1] is the card directory and argv[2] the script with or
        // without it: "--audio card s.txt" goes from argc 4 to 3.
        argv++;
        argc--;
    }
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "%s(orvane-sim --help says more)\n", USAGE);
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
    // At the end of the file the loop goes on only if text is left in line, so a last line without
    // a newline still counts: "wait 5" and then EOF is parsed once.
    for (int ch; (ch = fgetc(script)) != EOF || !line.empty();) {
        if (ch != '\n' && ch != EOF) {
            line += static_cast<char>(ch);
            continue;
        }
        number++;
        const std::string error = parse_line(line, number, &commands);
        if (!error.empty()) {
            fprintf(stderr, "orvane-sim: line %d: %s\n", number, error.c_str());
            return 2;
        }
        line.clear();
        if (ch == EOF) break;
    }
    if (script != stdin) fclose(script);

    struct stat st;
    // Only a warning: the run goes on, since a missing card is a state a script may want to test.
    if (stat(argv[1], &st) != 0 || !S_ISDIR(st.st_mode))
        fprintf(stderr, "orvane-sim: no card directory at %s: the firmware runs in USB mode\n", argv[1]);
    SIM_Boot(absolute(argv[1]).c_str(), 0, audio);
    const int rc = run(commands);
    SIM_StopAudio();
    // _exit skips the flushing a normal exit does, so printed output still in the buffer would be
    // lost. The fclose calls below do the same for the logs.
    fflush(stdout);
    if (radio_file) fclose(radio_file);
    if (tone_file) fclose(tone_file);
    // Without quit the run ends here, as if the power were cut: nothing is saved.
    _exit(rc);
}
