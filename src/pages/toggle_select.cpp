/*
 * Maps icon numbers to windows on the strip bitmaps and runs the screen where a toggle element's
 * icons are picked. TGLICO_Select() must fill the page memory first, because show() finds the
 * element through it. show() then rebuilds the whole screen for one switch position, with
 * palette_row() and palette_object() serving the scrollable palette. A picked icon or Revert
 * writes straight into the model's layout and calls show() again, so no separate save step exists.
 */
#include "pages/toggle_select.h"

#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "gfx/lcd_image.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/rect.h"
#include "gui/scrollable.h"
#include "mixer/inputs.h"
#include "pages/page_table.h"
#include "pages/pages.h"

namespace {
constexpr const char *toggle_files[] = {"media/toggle0.bmp", "media/toggle1.bmp", "media/toggle2.bmp",
                                        "media/toggle3.bmp"};
constexpr int NUM_FILES = 4;
static_assert(sizeof toggle_files / sizeof toggle_files[0] == NUM_FILES, "four strips");
constexpr unsigned FILE_SHIFT = 6;
constexpr unsigned CELL_MASK = 0x3f;
constexpr unsigned MAX_CELLS = CELL_MASK + 1;  // cells an icon number can name

constexpr const char *tglidx[] = {"0:", "1:", "2:"};
constexpr int MAX_POSITIONS = 3;
constexpr int PALETTE_X = 22, PALETTE_STEP = 12, PALETTE_ROW_H = 12, ICONS_PER_ROW = 8;
// The header height is known only at run time, so the row storage is sized as if there were no
// header; show() works out how many rows really fit.
constexpr int PALETTE_ROWS = (LCD_HEIGHT - 2) / PALETTE_ROW_H;  // rows a screen shows at most
constexpr int POSITION_LABEL_W = 9, POSITION_ICON_X = 10, POSITION_STEP = 13;
constexpr int REVERT_X = 78, REVERT_W = 50, SEPARATOR_X = 20;

// Cells per strip, one byte each; 0 until a strip could be read.
uint32_t icon_counts;

// The counts are read on the first call and packed into one word: a strip 128 pixels wide has 16
// cells, and strip 1's count sits in bits 8-15. While every count is 0 each call reads the files
// again; once one strip is found, the others keep the count they got.
unsigned cells(int file) {
    if (!icon_counts) {
        for (int f = 0; f < NUM_FILES; f++) {
            uint16_t w, h;
            unsigned n = LCD_ImageDimensions(toggle_files[f], &w, &h) ? w / TOGGLE_ICON_W : 0;
            // An icon number has six bits for the cell, so a cell past 63 would run into the strip
            // bits.
            if (n > MAX_CELLS) n = MAX_CELLS;
            icon_counts |= n << (8 * f);
        }
    }
    return (icon_counts >> (8 * file)) & 0xff;
}

// ---- The selector screen -------------------------------------------------------------------------

struct PaletteRow {
    GuiImage icon[ICONS_PER_ROW];
    // Number of icons built in this row; palette_object() relies on it to hand out only widgets
    // that exist.
    uint8_t count;
};
struct SelectObjs {
    GuiButton revert;
    GuiRect separator;
    GuiLabel position[MAX_POSITIONS];
    GuiImage chosen[MAX_POSITIONS];
    GuiScrollable palette;
    PaletteRow rows[PALETTE_ROWS];
};
struct SelectState {
    uint8_t element;
    uint8_t saved[3];  // the element's icons as they were when the screen opened
    // Passed to the widgets by address. They are set up once by TGLICO_Select() and lie outside
    // SelectObjs, so the clearing in show() leaves them intact.
    LabelDesc selected, other, plate;
    char title[INPUT_NAME_SIZE];
};

// The switch position being edited, counted from 0, not an icon number. Only show() sets it, after
// bringing it into range.
int8_t current_toggleicon;

SelectObjs &objs() { return PAGE_Objects<SelectObjs>(); }
SelectState &state() { return PAGE_Mem<SelectState>(); }
LayoutElement &element() { return Model.layout[state().element]; }

// Forces the count into 2..3, so it never exceeds the widget arrays or the three icons saved per
// element.
int num_positions() {
    const int n = INPUT_NumSwitchPos(SRC_NUM(static_cast<uint8_t>(element().src)));
    return n < 2 ? 2 : n > MAX_POSITIONS ? MAX_POSITIONS : n;
}

// Icons in the palette: icon 0 ("no icon") first, then every icon of the strips.
unsigned palette_count() { return get_toggle_icon_count() + (cells(0) ? 0 : 1); }

void show(int position);

// The data word carries the icon in bits 0-7 and the position in bits 8-11: icon 0x41 for position
// 2 arrives as 0x241, and the cast to a byte leaves 0x41.
void choose_icon(GuiObject *, int8_t press_type, const void *data) {
    if (press_type != TOUCH_RELEASE) return;
    const unsigned v = static_cast<unsigned>(reinterpret_cast<uintptr_t>(data));
    const unsigned position = (v >> 8) & 0x0f;
    if (position < MAX_POSITIONS) element().extra[position] = static_cast<uint8_t>(v);
    show(static_cast<int>(position));
}

// Restores the icons of all three positions, not just the current one, then returns to the first
// position.
void revert(GuiObject *, const void *) {
    memcpy(element().extra, state().saved, sizeof state().saved);
    show(0);
}

int palette_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PALETTE_ROWS) return 0;
    PaletteRow &row = objs().rows[relrow];
    row.count = 0;
    int icon = 0;
    // Icon numbers have gaps between strips, so a row's first icon is found by walking from icon
    // 0: row 2 skips 16 icons. Past the last icon the walk ends at -1 and the row stays empty.
    for (int k = 0; k < absrow * ICONS_PER_ROW && icon >= 0; k++) icon = get_next_icon(static_cast<unsigned>(icon));
    for (int j = 0; j < ICONS_PER_ROW && icon >= 0; j++) {
        const ToggleIconImage img = TGLICO_GetImage(static_cast<uint8_t>(icon));
        // The position is fixed into the data when the row is built, so changing position requires
        // rebuilding the palette, which show() does.
        const uintptr_t data = static_cast<uintptr_t>(current_toggleicon) << 8 | static_cast<unsigned>(icon);
        GUI_CreateImageOffset(&row.icon[j], static_cast<uint16_t>(PALETTE_X + PALETTE_STEP * j),
                              static_cast<uint16_t>(y), TOGGLE_ICON_W, TOGGLE_ICON_H, img.x_off, img.y_off, img.file,
                              choose_icon, reinterpret_cast<const void *>(data));
        row.count++;
        icon = get_next_icon(static_cast<unsigned>(icon));
    }
    return row.count;
}

// A negative column asks for the last icon of the row, which may be a partly filled one.
GuiObject *palette_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= PALETTE_ROWS) return nullptr;
    PaletteRow &row = objs().rows[relrow];
    if (!row.count) return nullptr;
    if (col < 0) return &row.icon[row.count - 1].header;
    return col < row.count ? &row.icon[col].header : nullptr;
}

// The palette's place of icon (row and column), or -1 when the palette does not hold it.
int palette_index(uint8_t icon) {
    // Counts places, not icon numbers: if strip 0 has 16 cells, icon 0x40 is at place 16.
    int k = 0;
    for (int i = 0; i >= 0; i = get_next_icon(static_cast<unsigned>(i)), k++)
        if (i == icon) return k;
    return -1;
}

unsigned select_buttons(uint32_t buttons, uint8_t flags, void *) {
    // Enter goes on to the toolkit, its release too: that releases the pressed palette icon (or
    // Revert), which is what chooses it.
    if (buttons & BUTTON_MASK(BUT_ENTER)) return 0;
    // Releases of the other keys are reported as handled but do nothing, so one press does not act
    // twice.
    if (flags & BUTTON_EV_RELEASE) return 1;
    const int n = num_positions();
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        PAGE_MainLayoutInit(-1);
    } else if (buttons & BUTTON_MASK(BUT_UP)) {
        // Up and Down wrap around: with three positions, Up from position 0 goes to 2.
        show(current_toggleicon > 0 ? current_toggleicon - 1 : n - 1);
    } else if (buttons & BUTTON_MASK(BUT_DOWN)) {
        show(current_toggleicon < n - 1 ? current_toggleicon + 1 : 0);
    } else if (buttons & BUTTON_MASK(BUT_LEFT)) {
        GUI_SetSelected(GUI_GetPrevSelectable(GUI_GetSelected()));
    } else if (buttons & BUTTON_MASK(BUT_RIGHT)) {
        GUI_SetSelected(GUI_GetNextSelectable(GUI_GetSelected()));
    } else {
        return 0;
    }
    return 1;
}

const char *revert_text(GuiObject *, const void *) { return _tr("Revert"); }

void show(int position) {
    PAGE_RemoveAllObjects();
    PAGE_SetActionCB(select_buttons);
    PAGE_SetModal(0);
    SelectObjs &o = objs();
    SelectState &s = state();
    // Comes after the objects are removed from the page, so no widget in use is wiped. It also
    // zeroes the row counts, which makes palette_object() return null for rows not built yet.
    memset(&o, 0, sizeof o);
    const int n = num_positions();
    // Must precede the creation of the palette, whose rows pack this value into their callback
    // data.
    current_toggleicon = static_cast<int8_t>(position < 0 || position >= n ? 0 : position);

    PAGE_ShowHeader(INPUT_SourceNameAbbrevSwitch(s.title, SRC_NUM(static_cast<uint8_t>(element().src))));
    const int header_h = Display.metrics.header_height;
    GUI_CreateButtonPlateText(&o.revert, REVERT_X, 0, REVERT_W, Display.metrics.header_widget_height, &s.plate,
                              revert_text, revert, nullptr);
    // Stays at 0 when the header fills the screen; a negative height would wrap to a huge one in
    // the unsigned cast.
    const int below = header_h < LCD_HEIGHT ? LCD_HEIGHT - header_h : 0;
    GUI_CreateRect(&o.separator, SEPARATOR_X, static_cast<uint16_t>(header_h), 1, static_cast<uint16_t>(below),
                   &s.plate);
    for (int k = 0; k < n; k++) {
        const uint16_t y = static_cast<uint16_t>(header_h + 5 + POSITION_STEP * k);
        GUI_CreateLabelBox(&o.position[k], 0, y, POSITION_LABEL_W, TOGGLE_ICON_H,
                           k == current_toggleicon ? &s.selected : &s.other, nullptr, nullptr, tglidx[k]);
        const ToggleIconImage img = TGLICO_GetImage(element().extra[k]);
        GUI_CreateImageOffset(&o.chosen[k], POSITION_ICON_X, y, TOGGLE_ICON_W, TOGGLE_ICON_H, img.x_off, img.y_off,
                              img.file, nullptr, nullptr);
    }

    const int rows_shown = header_h < LCD_HEIGHT - 2 ? (LCD_HEIGHT - 2 - header_h) / PALETTE_ROW_H : 0;
    // Rounds up so that a partly filled last row counts: 20 icons give 27 / 8 = 3 rows.
    const unsigned rows = (palette_count() + ICONS_PER_ROW - 1) / ICONS_PER_ROW;
    GUI_CreateScrollable(&o.palette, PALETTE_X, static_cast<uint16_t>(header_h + 1), LCD_WIDTH - PALETTE_X,
                         static_cast<uint16_t>(rows_shown * PALETTE_ROW_H), PALETTE_ROW_H,
                         static_cast<uint8_t>(rows > 255 ? 255 : rows), palette_row, palette_object, nullptr,
                         nullptr);
    // The focus starts on the icon the position has now (the first icon when the palette lacks it).
    const int at = palette_index(element().extra[current_toggleicon]);
    const int index = at < 0 ? 0 : at;
    // Every row but the last is full, so place 19 is row 2, column 3, matching the walk in
    // palette_row().
    GUI_SetSelected(GUI_ShowScrollableRowCol(&o.palette, index / ICONS_PER_ROW, index % ICONS_PER_ROW));
}
}  // namespace

// Icon 0x45 is strip 1, cell 5, so its window starts at x = 40. An 8-bit icon shifted by 6 gives
// 0..3, which keeps the strip index within the table.
ToggleIconImage TGLICO_GetImage(uint8_t icon) {
    const int file = icon >> FILE_SHIFT;
    const unsigned cell = icon & CELL_MASK;
    if (cell >= cells(file)) return {toggle_files[0], 0, 0};
    return {toggle_files[file], static_cast<uint16_t>(cell * TOGGLE_ICON_W), 0};
}

// Tries the next cell of the same strip, then cell 0 of each later one. With 16 cells in strip 0,
// icon 15 is followed by 0x40.
int get_next_icon(unsigned icon) {
    unsigned file = (icon >> FILE_SHIFT) & 3, cell = (icon & CELL_MASK) + 1;
    for (; file < NUM_FILES; file++, cell = 0)
        if (cell < cells(static_cast<int>(file))) return static_cast<int>(file << FILE_SHIFT | cell);
    return -1;
}

// This is 0 when no strip can be read; palette_count() adds one if strip 0 is empty, because the
// palette walk starts at icon 0 regardless.
unsigned get_toggle_icon_count(void) {
    unsigned n = 0;
    for (int f = 0; f < NUM_FILES; f++) n += cells(f);
    return n;
}

void TGLICO_Select(GuiObject *, int element) {
    if (element < 0 || element >= NUM_ELEMS || !Model.layout[element].src) return;
    SelectState &s = state();
    memset(&s, 0, sizeof s);
    s.element = static_cast<uint8_t>(element);
    memcpy(s.saved, Model.layout[element].extra, sizeof s.saved);
    s.plate = labelDesc;
    s.plate.style = LABEL_STYLE_CENTER;
    s.selected = labelDesc;
    s.selected.style = LABEL_STYLE_INVERTED;
    s.other = Display.label[LABEL_DEFAULT];
    // Comes last because show() uses the element number and label styles set above.
    show(0);
}
