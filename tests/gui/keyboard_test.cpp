// The on-screen keyboard: its layouts as drawn, the highlight's moves and their wrap at every
// edge, typing (capitals, symbols, digits with a maximum, DEL), its tunes, and DONE and Exit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/dialog.h"
#include "gui/keyboard.h"
#include "support/gui_rig.h"

namespace {
using namespace orvane_test;

// heard() counts single tones of these frequencies, so each tune is recognised by its first note
// alone.
constexpr uint16_t KEY_TUNE = 1047, MAX_LEN_TUNE = 4186;  // first notes of the tunes of card_tunes()

int done_calls;
// The callback itself takes the keyboard off the screen. The result is not looked at here; the
// tests read their own variable instead.
void done(GuiObject *obj, int32_t *) {
    done_calls++;
    GUI_RemoveObj(obj);
}

class Keyboard : public GuiTest {
protected:
    // The font and the tunes are set up before a test opens a keyboard, as the drawings and the
    // counts of notes depend on them.
    void SetUp() override {
        GuiTest::SetUp();
        card_font();
        card_tunes();
        done_calls = 0;
    }
    // The keyboard edits the fixture's text in place. max_size is a number of characters for
    // letters and symbols, but the largest value allowed for digits.
    void open(uint32_t layout, const char *start, int32_t max_size, int32_t *result = nullptr) {
        snprintf(text, sizeof text, "%s", start);
        GUI_CreateKeyboard(&kb, layout, text, max_size, done, result);
        GUI_DrawScreen();
    }
    // Keys by their first letters: L(eft), R(ight), U(p), D(own), E(nter), X (Exit).
    void keys(const std::string &moves) {
        // Each letter is a complete press and release. Any letter other than L, R, U, D and E is
        // sent as Exit.
        for (char m : moves) {
            const char *k = m == 'L' ? "Left" : m == 'R' ? "Right" : m == 'U' ? "Up" : m == 'D' ? "Down"
                            : m == 'E' ? "Return" : "Escape";
            key(k);
        }
    }
    // The tones add up over a whole test, so a test with several cases has to take the count
    // before and compare the difference.
    int heard(uint16_t frequency) const {
        int n = 0;
        for (const SimTone &t : tones()) n += t.frequency == frequency;
        return n;
    }
    GuiKeyboard kb{};
    // The longest text allowed in these tests has 10 characters, which leaves room for the
    // terminating zero.
    char text[16];
};

// The whole screen is compared, with the text being edited at the top. A fresh keyboard highlights
// Q, the first key of row 0, which is drawn filled with its letter left dark. The wide blank key
// in the bottom row is the space.
TEST_F(Keyboard, LetterLayout) {
    open(KEYBOARD_LETTERS, "Name", 10);
    EXPECT_TRUE(ScreenMatches(screen(), 0, 0, {
        "................................................................................................................................",
        "..############################################################################################################################..",
        ".#............................................................................................................................#.",
        ".#.#..#.......................................................................................................................#.",
        ".#.##.#.......................................................................................................................#.",
        ".#.####..###.##.#...##........................................................................................................#.",
        ".#.#.##.#..#.#.#.#.#.##.......................................................................................................#.",
        ".#.#.##.#..#.#.#.#.##.........................................................................................................#.",
        ".#.#..#..###.#.#.#..##........................................................................................................#.",
        ".#............................................................................................................................#.",
        ".#............................................................................................................................#.",
        "..############################################################################################################################..",
        "................................................................................................................................",
        "................................................................................................................................",
        "..........########...########...########...########...########...########...########...########...########...########...........",
        ".........##########.#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#..........",
        ".........##########.#........#.#........#.#........#.#...#....#.#........#.#........#.#...#....#.#........#.#........#..........",
        ".........##########.#........#.#........#.#........#.#...#....#.#........#.#........#.#........#.#........#.#........#..........",
        ".........####...###.#.#...#..#.#...##...#.#..#.#...#.#..###...#.#..#..#..#.#..#..#..#.#..##....#.#...##...#.#..###...#..........",
        ".........###.##.###.#.#.#.#..#.#..#.##..#.#..##.#..#.#...#....#.#..#..#..#.#..#..#..#.#...#....#.#..#..#..#.#..#..#..#..........",
        ".........####...###.#.#.#.#..#.#..##....#.#..#.....#.#...#.#..#.#...###..#.#..#..#..#.#...#....#.#..#..#..#.#..###...#..........",
        ".........######.###.#..#.#...#.#...##...#.#..#.....#.#....#...#.#..#..#..#.#...###..#.#..###...#.#...##...#.#..#.....#..........",
        ".........######.###.#........#.#........#.#........#.#........#.#...##...#.#........#.#........#.#........#.#..#.....#..........",
        ".........##########.#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#..........",
        "..........########...########...########...########...########...########...########...########...########...########...........",
        "................................................................................................................................",
        "...............########...########...########...########...########...########...########...########...########.................",
        "..............#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#................",
        "..............#........#.#........#.#.....#..#.#....#...#.#........#.#..#.....#.#....#...#.#..#.....#.#..##....#................",
        "..............#........#.#........#.#.....#..#.#...#.#..#.#........#.#..#.....#.#........#.#..#.....#.#...#....#................",
        "..............#...###..#.#...##...#.#...###..#.#...#....#.#...##...#.#..###...#.#....#...#.#..#..#..#.#...#....#................",
        "..............#..#..#..#.#..##....#.#..#..#..#.#..###...#.#..#..#..#.#..#..#..#.#....#...#.#..###...#.#...#....#................",
        "..............#..#..#..#.#....#...#.#..#..#..#.#...#....#.#...###..#.#..#..#..#.#....#...#.#..#..#..#.#...#....#................",
        "..............#...###..#.#..##....#.#...###..#.#...#....#.#.....#..#.#..#..#..#.#..#.#...#.#..#..#..#.#..###...#................",
        "..............#........#.#........#.#........#.#........#.#...##...#.#........#.#...#....#.#........#.#........#................",
        "..............#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#.#........#................",
        "...............########...########...########...########...########...########...########...########...########.................",
        "................................................................................................................................",
        ".####################.....########...########...########...########...########...########...########.....####################...",
        "#....................#...#........#.#........#.#........#.#........#.#........#.#........#.#........#...#....................#..",
        "#....##...##..###....#...#........#.#........#.#........#.#........#.#..#.....#.#........#.#........#...#...###..####.#......#..",
        "#...#..#.#..#.#..#...#...#........#.#........#.#........#.#........#.#..#.....#.#........#.#........#...#...#..#.#....#......#..",
        "#...#....#..#.#..#...#...#..####..#.#..#..#..#.#...##...#.#..#.#...#.#..###...#.#..###...#.#.##.#...#...#...#..#.###..#......#..",
        "#...#....####.###....#...#....#...#.#...##...#.#..#.....#.#..#.#...#.#..#..#..#.#..#..#..#.#.#.#.#..#...#...#..#.#....#......#..",
        "#...#..#.#..#.#......#...#...#....#.#...##...#.#..#.....#.#..#.#...#.#..#..#..#.#..#..#..#.#.#.#.#..#...#...#..#.#....#......#..",
        "#....##..#..#.#......#...#..####..#.#..#..#..#.#...##...#.#...#....#.#..###...#.#..#..#..#.#.#.#.#..#...#...###..####.####...#..",
        "#....................#...#........#.#........#.#........#.#........#.#........#.#........#.#........#...#....................#..",
        "#....................#...#........#.#........#.#........#.#........#.#........#.#........#.#........#...#....................#..",
        ".####################.....########...########...########...########...########...########...########.....####################...",
        "................................................................................................................................",
        ".##########################...##################################################################...##########################...",
        "#..........................#.#..................................................................#.#..........................#..",
        "#.........#....#...##......#.#..................................................................#.#...###...##..#..#.####....#..",
        "#........#.#..##..#..#.....#.#..................................................................#.#...#..#.#..#.##.#.#.......#..",
        "#..........#...#.....#.....#.#..................................................................#.#...#..#.#..#.####.###.....#..",
        "#.........#....#...##......#.#..................................................................#.#...#..#.#..#.#.##.#.......#..",
        "#.....#........#..#........#.#..................................................................#.#...#..#.#..#.#.##.#.......#..",
        "#....###..#...###.####.....#.#..................................................................#.#...###...##..#..#.####....#..",
        "#.....#....................#.#..................................................................#.#..........................#..",
        "#..........................#.#..................................................................#.#..........................#..",
        ".##########################...##################################################################...##########################...",
        "................................................................................................................................",
        "................................................................................................................................",
        "................................................................................................................................",
    }, "keyboard_letters"));
}

// Where the fixed keys and the centred rows of the other layouts sit: the box of the highlighted
// key (drawn one pixel narrower and lower than its box) is filled.
TEST_F(Keyboard, KeyBoxes) {
    // The moves start from the first key of row 0 on a newly opened keyboard, and the box is that
    // of the key they lead to.
    struct Case {
        const char *name;
        uint32_t layout;
        const char *moves;
        GuiBox box;
    };
    // Letter keys are 11 wide and a row of them is centred on 128 pixels, rounded down. Ten keys
    // take 110 and start at 9, nine start at 14, seven at 25, and the three digits of a row at 47.
    // Rows are 12 apart from y 14. CAP, DEL and the bottom keys have fixed places: 0 to 29, 29 to
    // 98 and 98 to 127 for the bottom row of letters.
    const Case cases[] = {
        {"Q", KEYBOARD_LETTERS, "", {9, 14, 11, 12}},
        {"A", KEYBOARD_LETTERS, "D", {14, 26, 11, 12}},
        {"CAP", KEYBOARD_LETTERS, "DD", {0, 38, 23, 12}},
        {"Z", KEYBOARD_LETTERS, "DDR", {25, 38, 11, 12}},
        {"DEL", KEYBOARD_LETTERS, "DDL", {104, 38, 23, 12}},
        {"to symbols", KEYBOARD_LETTERS, "U", {0, 50, 29, 12}},
        {"space", KEYBOARD_LETTERS, "UR", {29, 50, 69, 12}},
        {"DONE", KEYBOARD_LETTERS, "UL", {98, 50, 29, 12}},
        {"digit 1", KEYBOARD_DIGITS, "", {47, 14, 11, 12}},
        {"digit 0", KEYBOARD_DIGITS, "U", {58, 50, 11, 12}},
        {"digit DEL", KEYBOARD_DIGITS, "DDL", {104, 38, 23, 12}},
        {"symbol -", KEYBOARD_SPECIAL, "D", {9, 26, 11, 12}},
        {"symbol .", KEYBOARD_SPECIAL, "DD", {36, 38, 11, 12}},
        {"to letters", KEYBOARD_SPECIAL, "U", {0, 50, 29, 12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.layout, "", 10);
        keys(c.moves);
        const std::vector<std::string> s = screen();
        // The row under the top edge (above every caption): filled across the drawn width, with
        // background on each side.
        const std::string row = s[c.box.y + 1];
        // The last column of a box is the gap to the next key. For Q, with its box at 9 and 11
        // wide, columns 9 to 18 are filled and column 19 is background.
        const int x = c.box.x, w = c.box.width - 1;
        EXPECT_EQ(row.substr(x, w), std::string(w, '#'));
        // CAP and the switch key begin at column 0 and have no pixel to their left; reading one
        // would index before the string.
        if (x > 0) {
            EXPECT_EQ(row[x - 1], '.');
        }
        EXPECT_EQ(row[x + w], '.');
        // The corners of a key are cut, so its bottom row is one pixel shorter at each end. For Q
        // that is row 24, columns 10 to 17, and row 25 is already the gap.
        EXPECT_EQ(s[c.box.y + c.box.height - 2].substr(x + 1, w - 2), std::string(w - 2, '#')) << "the bottom row";
        EXPECT_EQ(s[c.box.y + c.box.height - 1].substr(x, w), std::string(w, '.')) << "one pixel lower";
        // The next case opens a keyboard in the same record, so this one has to leave the object
        // list first.
        GUI_RemoveObj(&kb.header);
    }
}

// From the first key of row 0, the moves given; the key highlighted then.
TEST_F(Keyboard, MovesWrapAtEveryEdge) {
    // The expected key is compared with lastchar, which holds either a character or one of the
    // KEY_ codes.
    struct Case {
        const char *name;
        uint32_t layout;
        const char *moves;
        uint8_t key;
    };
    // The column is remembered apart from the highlight. After Left from Q it is 9; row 1 has nine
    // keys, so its last one, L, is shown, then DEL in row 2 and DONE in row 3, and the fourth Down
    // is back in row 0 at P. Left and Right start from the key that is shown: from L they give K
    // and, by wrapping, A.
    const Case cases[] = {
        {"first key at the start", KEYBOARD_LETTERS, "", 'Q'},
        {"Right", KEYBOARD_LETTERS, "R", 'W'},
        {"Left wraps to the row's end", KEYBOARD_LETTERS, "L", 'P'},
        {"Right wraps to the row's start", KEYBOARD_LETTERS, "LR", 'Q'},
        {"Up wraps to row 3", KEYBOARD_LETTERS, "U", KEY_TO_SPECIAL},
        {"Down wraps to row 0", KEYBOARD_LETTERS, "UD", 'Q'},
        {"Down from column 9 shows the shorter row's last key", KEYBOARD_LETTERS, "LD", 'L'},
        {"the column is kept through shorter rows", KEYBOARD_LETTERS, "LDDDD", 'P'},
        {"row 3 steps by the highlighted key", KEYBOARD_LETTERS, "LDDDL", ' '},
        {"row 3 wraps by the highlighted key", KEYBOARD_LETTERS, "LDDDR", KEY_TO_SPECIAL},
        {"Right from a clipped column wraps in the row", KEYBOARD_LETTERS, "LDR", 'A'},
        {"Left from a clipped column", KEYBOARD_LETTERS, "LDL", 'K'},
        {"digits: Left wraps", KEYBOARD_DIGITS, "L", '3'},
        {"digits: Up to the short last row", KEYBOARD_DIGITS, "LU", KEY_DONE},
        {"digits: DEL is column 3 of row 2", KEYBOARD_DIGITS, "LUUR", KEY_DEL},
        {"digits: up from DEL keeps its column", KEYBOARD_DIGITS, "LUURU", '6'},
        {"symbols: Left wraps in row 1", KEYBOARD_SPECIAL, "DL", '"'},
        {"symbols: Down to row 2's end", KEYBOARD_SPECIAL, "LDD", KEY_DEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.layout, "", 10);
        // Clicks of the earlier cases are still in the record, so only the difference belongs to
        // this one.
        const int clicks = heard(KEY_TUNE);
        keys(c.moves);
        // Letters are reported as capitals here although CAP is off: lastchar names the key, not
        // the character it would type.
        EXPECT_EQ(kb.lastchar, c.key);
        EXPECT_EQ(heard(KEY_TUNE) - clicks, static_cast<int>(strlen(c.moves))) << "every move clicks";
        GUI_RemoveObj(&kb.header);
    }
}

TEST_F(Keyboard, TypingANameWithCapitalsAndSymbolsUpToItsLength) {
    int32_t result = 0;
    open(KEYBOARD_LETTERS, "", 3, &result);
    // Down twice from Q passes A and reaches CAP, the first key of row 2.
    keys("DDE");         // CAP on
    // Up from CAP is A, and five steps to the right lead over S, D, F and G to H.
    keys("URRRRRE");     // H
    // Below H in column 5 is B, since CAP takes column 0 of that row; five steps to the left are
    // back at CAP.
    keys("DLLLLLE");     // CAP off
    // Up twice from CAP is Q, and seven steps to the right are I, typed small now that CAP is off.
    keys("UURRRRRRRE");  // i
    keys("DDDLLE");      // to the symbols
    // The switch key is in column 0, so Up goes to the full stop at the start of row 2 and three
    // steps to the right end at the exclamation mark.
    keys("URRRE");       // !
    EXPECT_STREQ(text, "Hi!");
    // The third character just fits in a length of 3, so the warning tune must not have sounded
    // yet.
    EXPECT_EQ(heard(MAX_LEN_TUNE), 0);
    keys("LE");  // ? does not fit
    EXPECT_STREQ(text, "Hi!");
    EXPECT_EQ(heard(MAX_LEN_TUNE), 1);
    EXPECT_EQ(kb.layout, KEYBOARD_SPECIAL);
    // The question mark is in column 2, and the key of column 2 in row 3 is DONE.
    keys("DE");  // DONE
    EXPECT_EQ(done_calls, 1);
    // The result was 0 before, and DONE turns it into 1.
    EXPECT_EQ(result, 1);
    key("Return");
    EXPECT_EQ(done_calls, 1) << "the keys are the keyboard's no more";
}

TEST_F(Keyboard, TheSwitchKeyKeepsTheHighlightAcrossLayouts) {
    open(KEYBOARD_LETTERS, "", 10);
    // Up from Q wraps to the switch key. Pressing it changes the layout under the highlight, which
    // stays on the key in the same place, so a second Enter switches straight back.
    keys("UE");
    EXPECT_EQ(kb.layout, KEYBOARD_SPECIAL);
    EXPECT_EQ(kb.lastchar, KEY_TO_LETTERS);
    keys("E");
    EXPECT_EQ(kb.layout, KEYBOARD_LETTERS);
    EXPECT_EQ(kb.lastchar, KEY_TO_SPECIAL);
    // The space is right of the switch key, and pressing it types one blank.
    keys("RE");
    EXPECT_STREQ(text, " ");
}

TEST_F(Keyboard, DigitsUpToTheMaximumValue) {
    int32_t result = 5;
    open(KEYBOARD_DIGITS, "", 255, &result);
    // The highlight starts on 1, so one step to the right is 2.
    keys("RE");   // 2
    // The digits are laid out in rows of three, so 5 is right below 2 and the text becomes 25.
    keys("DE");   // 5
    // Appending 6 would give 25 * 10 + 6 = 256, over the maximum of 255, so the text stays and the
    // warning tune sounds.
    keys("RE");   // 6: 256 is too large
    EXPECT_STREQ(text, "25");
    EXPECT_EQ(heard(MAX_LEN_TUNE), 1);
    // Down from 6 is 9, and DEL is the next key to its right. It takes off the last digit, 5.
    keys("DRE");  // DEL
    EXPECT_STREQ(text, "2");
    // DEL is in column 3, but the last row holds only 0 and DONE, so Down lands on DONE.
    keys("DE");   // DONE keeps a positive result
    EXPECT_EQ(result, 5);
    EXPECT_EQ(done_calls, 1);
}

TEST_F(Keyboard, ADigitTextIsRewrittenAsANumber) {
    // The text is read as the number 7, and the highlighted 1 makes it 7 * 10 + 1 = 71, below the
    // maximum of 1000. The leading zeros are lost with the first digit typed.
    open(KEYBOARD_DIGITS, "007", 1000);
    keys("E");
    EXPECT_STREQ(text, "71");
}

TEST_F(Keyboard, HeldEnterOnDelClearsTheTextAndAHeldMoveRepeats) {
    open(KEYBOARD_LETTERS, "Model1", 10);
    // Down twice is CAP, and Left from there wraps to DEL at the other end of the row.
    keys("DDL");
    // A short press would take off one character; this hold empties the whole text.
    key("Return", 700);
    EXPECT_STREQ(text, "");
    // Four moves in all from DEL: the first wraps to CAP, and the others pass Z and X and end at
    // C.
    key("Right", 750);  // the press and three repeats
    EXPECT_EQ(kb.lastchar, 'C');
}

TEST_F(Keyboard, ExitCancelsWithResult0) {
    int32_t result = 1;
    open(KEYBOARD_LETTERS, "ab", 10, &result);
    // Enter on the key Q adds a small q, because CAP is off on a new keyboard.
    keys("E");
    keys("X");
    // The result was 1 before, so the 0 can only come from Exit, which calls the callback just as
    // DONE does.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(done_calls, 1);
    EXPECT_STREQ(text, "abq") << "what was typed stays: the caller decides";
}

// A dialog that opens over the keyboard (a warning, say) takes the keys while it is shown; once it
// is closed the keyboard is whole again and the keys are its own.
TEST_F(Keyboard, ADialogOverItTakesTheKeysUntilItCloses) {
    open(KEYBOARD_LETTERS, "ab", 10);
    // Kept for the comparison after the dialog has closed, which checks every pixel of the
    // restored screen.
    const std::vector<std::string> keyboard = screen();
    // The dialog takes a plain function, so the lambda cannot capture; a static is within its
    // reach without that. It keeps its value between runs of the test and is therefore set to 0
    // each time.
    static int closed;
    closed = 0;
    GuiDialog dialog{};
    GUI_CreateDialog(&dialog, 5, 5, 118, 54, nullptr, nullptr, [](uint8_t, void *) { closed++; }, DIALOG_OK,
                     const_cast<char *>("Warning"));
    refresh();
    // Had the keyboard received these moves, its highlight would have left Q.
    keys("RDL");
    EXPECT_EQ(kb.lastchar, 'Q');
    EXPECT_STREQ(text, "ab");
    // Enter presses the dialog's OK button and closes it. It must not reach the keyboard as well,
    // or a q would be typed.
    keys("E");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(screen(), keyboard);
    // The highlight is still on Q, so one step to the right is W, and Enter adds a small w to the
    // text.
    keys("RE");
    EXPECT_STREQ(text, "abw");
}

}  // namespace
