// The main screen's layout editor. The list mode shows one row per element (grouped by kind) with
// a selector of what it shows, the four quick pages, a row to add an element and a row to load a
// layout file; holding Enter switches to the position mode, where every element is a labelled box
// at its place that can be picked and moved pixel by pixel. Everything is changed in the model
// record at once; the model file is written by the usual saving.
#include "pages/main_layout.h"

#include <string.h>

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/model_format.h"
#include "config/model_names.h"
#include "core/misc.h"
#include "core/printf.h"
#include "gfx/lcd_gfx.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/rect.h"
#include "gui/scrollable.h"
#include "gui/textsel.h"
#include "mixer/inputs.h"
#include "pages/main_page.h"
#include "pages/model_page.h"
#include "pages/page_helpers.h"
#include "pages/page_table.h"
#include "pages/toggle_select.h"
#include "protocol/protocol.h"
#include "telemetry/telemetry.h"

namespace {
// ---- Element groups ------------------------------------------------------------------------------

// The groups in list order, each by its first kind, with the name its rows are numbered under
// (null: the element's own name).
struct Group {
    uint8_t kind;
    const char *name;
};
constexpr Group groups[] = {
    {ELEM_SMALLBOX, _tr_noop("Box")}, {ELEM_TOGGLE, _tr_noop("Toggle")}, {ELEM_BAR, _tr_noop("Bar")},
    {ELEM_VTRIM, _tr_noop("Trimbar")},
    {ELEM_MODELICO, nullptr}, {ELEM_BATTERY, nullptr}, {ELEM_TXPOWER, nullptr},
};
constexpr int NUM_GROUPS = sizeof groups / sizeof groups[0];

unsigned group_kind(unsigned kind) {
    return kind == ELEM_BIGBOX ? unsigned{ELEM_SMALLBOX} : kind == ELEM_HTRIM ? unsigned{ELEM_VTRIM} : kind;
}

bool in_use(int index) {
    return index >= 0 && index < NUM_ELEMS && (Model.layout[index].x || Model.layout[index].y);
}

// Slots in use: up to the first free one.
int used_slots() {
    int n = 0;
    while (n < NUM_ELEMS && in_use(n)) n++;
    return n;
}

int element_count() {
    int n = 0;
    for (const Group &g : groups) n += elem_get_count(g.kind);
    return n;
}

// The element of list row row (below the element count), -1 past them.
int row_element(int row) {
    for (const Group &g : groups) {
        const int count = elem_get_count(g.kind);
        if (row < count) return elem_rel_to_abs(g.kind, row);
        row -= count;
    }
    return -1;
}

// The first list row of kind's group.
int group_row(unsigned kind) {
    int row = 0;
    for (const Group &g : groups) {
        if (g.kind == group_kind(kind)) break;
        row += elem_get_count(g.kind);
    }
    return row;
}

const char *elem_name(unsigned kind) {
    const char *word = CONFIG_Word(ELEM_WORDS, kind);
    return word ? _tr(word) : "";
}

const char *group_name(unsigned kind) {
    for (const Group &g : groups)
        if (g.kind == group_kind(kind)) return g.name ? _tr(g.name) : elem_name(kind);
    return "";
}

// ---- Page storage --------------------------------------------------------------------------------

constexpr int ELEM_LABEL_W = 56, SOURCE_X = 56, SOURCE_W = 68, TOGGLE_W = 50;
constexpr int FULL_W = 124, ADD_W = 68, ADD_BUTTON_W = 50;
constexpr int QUICKPAGE_UNITS = 2;
constexpr int HEADER_AREA = 10;  // the main screen's name line; an added element is centred below it

struct ListObjs {
    GuiScrollable list;
    PageLabelRow rows[PAGE_LIST_ROWS];
    GuiObject *column[PAGE_LIST_ROWS][2];  // each row's selectable objects, in order
};
struct PositionObjs {
    GuiLabel x_label, x_value, y_label, y_value;
    GuiRect move_symbol;
    GuiLabel elem[NUM_ELEMS];
};
struct LayoutState {
    uint8_t newelem;      // the kind the add row adds
    uint16_t x, y, w, h;  // position mode: the focused element
    int8_t moving;          // position mode: the element being moved, -1 none
    uint32_t deleting;      // list mode: element rows whose selector shows "Delete"
};

// The list position kept across visits.
uint16_t current_selected;
// What the page area holds: the list, the positions, or a screen opened over the page (the toggle
// icons, the layout files), which has its own storage there.
enum Shown : uint8_t { SHOWN_LIST, SHOWN_POSITIONS, SHOWN_OTHER };
uint8_t shown;

ListObjs &list_objs() { return PAGE_Objects<ListObjs>(); }
PositionObjs &position_objs() { return PAGE_Objects<PositionObjs>(); }
LayoutState &state() { return PAGE_Mem<LayoutState>(); }

void *as_data(int v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }
int from_data(const void *data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

void show_list(uint16_t position);
void show_positions(int focus);
unsigned position_buttons(uint32_t buttons, uint8_t flags, void *data);

void remember_position() {
    current_selected = GUI_ScrollableGetObjRowOffset(&list_objs().list, objSELECTED);
}

// ---- Element rows --------------------------------------------------------------------------------

const char *elem_label(GuiObject *, const void *data) {
    const int index = from_data(data);
    tfp_snprintf(tempstring, sizeof tempstring, "%s%d", group_name(Model.layout[index].type), elem_abs_to_rel(index) + 1);
    return tempstring;
}

void open_toggle_icons(GuiObject *obj, const void *data) {
    remember_position();
    const int element = from_data(data);
    if (!Model.layout[element].src) return;  // no switch: nothing opens
    shown = SHOWN_OTHER;
    TGLICO_Select(obj, element);
}

constexpr uint8_t BOX_SELECT_LAST = BOX_SRC_CHANNEL_FIRST + NUM_CHANNELS - 1;  // 88: channel 26
constexpr uint8_t BAR_LAST = NUM_CHANNELS;

// A box source stepped by dir: telemetry values the protocol does not deliver are passed over.
uint8_t step_box_source(uint8_t src, int8_t dir) {
    uint8_t changed = 0;
    int v = GUI_TextSelectHelper(src, 0, BOX_SELECT_LAST, dir, 1, 1, &changed);
    if (changed && v >= BOX_SRC_TELEM_FIRST && v < BOX_SRC_CHANNEL_FIRST) {
        int values = PROTOCOL_GetTelemetryState() == 1 ? TELEMETRY_GetNumTelemSrc() : 0;
        if (values > BOX_SRC_CHANNEL_FIRST - BOX_SRC_TELEM_FIRST) values = BOX_SRC_CHANNEL_FIRST - BOX_SRC_TELEM_FIRST;
        const int last = BOX_SRC_TELEM_FIRST - 1 + values;
        if (v > last) v = dir > 0 ? BOX_SRC_CHANNEL_FIRST : last;
    }
    return static_cast<uint8_t>(v);
}

uint8_t step_source(const LayoutElement &e, int8_t dir) {
    const uint8_t src = static_cast<uint8_t>(e.src);
    switch (e.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: return step_box_source(src, dir);
    case ELEM_TOGGLE: return INPUT_SelectAbbrevSource(src, dir);
    case ELEM_BAR: return static_cast<uint8_t>(GUI_TextSelectHelper(src, 0, BAR_LAST, dir, 1, 1));
    case ELEM_VTRIM:
    case ELEM_HTRIM: return static_cast<uint8_t>(GUI_TextSelectHelper(src, 0, NUM_TRIMS, dir, 1, 1));
    default: return 0;  // the icon, battery and power show nothing to choose
    }
}

const char *source_name(const LayoutElement &e) {
    const unsigned src = e.src;
    switch (e.type) {
    case ELEM_SMALLBOX:
    case ELEM_BIGBOX: return GetBoxSource(tempstring, src);
    case ELEM_TOGGLE: return INPUT_SourceNameAbbrevSwitch(tempstring, src);
    case ELEM_BAR: return INPUT_SourceName(tempstring, src ? src + BAR_SOURCE : 0);
    case ELEM_VTRIM:
    case ELEM_HTRIM:
        if (!src) return _tr("None");
        tfp_snprintf(tempstring, sizeof tempstring, "%s%d", _tr("Trim"), src);
        return tempstring;
    default: return _tr("None");
    }
}

// Below "none" the selector shows "Delete", which Enter carries out.
const char *source_value(GuiObject *obj, int8_t dir, void *data) {
    const int index = from_data(data);
    LayoutElement &e = Model.layout[index];
    LayoutState &s = state();
    const uint32_t bit = 1u << index;
    if (dir) {
        const uint8_t src = step_source(e, 0);
        if (s.deleting & bit) {
            if (dir > 0) s.deleting &= ~bit;
        } else if (src == 0 && dir < 0) {
            s.deleting |= bit;
        } else {
            e.src = step_source(e, dir) & 0xff;
        }
        GUI_TextSelectEnablePress(reinterpret_cast<GuiTextSelect *>(obj), (s.deleting & bit) != 0);
    }
    return (s.deleting & bit) ? _tr("Delete") : source_name(e);
}

void delete_element(GuiObject *, void *data) {
    const int index = from_data(data);
    LayoutState &s = state();
    if (!(s.deleting & (1u << index)) || !in_use(index)) return;
    const unsigned kind = group_kind(Model.layout[index].type);
    const int rel = elem_abs_to_rel(index);
    // The elements after it move down a slot; the last slot in use becomes free.
    const int used = used_slots();
    memmove(&Model.layout[index], &Model.layout[index + 1], sizeof(LayoutElement) * static_cast<size_t>(used - 1 - index));
    Model.layout[used - 1] = LayoutElement{};
    s.deleting = 0;
    // The focus stays in the group: on the element that took the place, or the one before.
    remember_position();
    const int count = elem_get_count(kind);
    const int row = group_row(kind) + (rel < count ? rel : count > 0 ? count - 1 : 0);
    show_list(current_selected);
    GUI_SetSelected(GUI_ShowScrollableRowCol(&list_objs().list, row, 0));
}

int element_row(int row, int relrow, int y) {
    const int index = row_element(row);
    if (index < 0) return 0;
    ListObjs &o = list_objs();
    PageLabelRow *r = &o.rows[relrow];
    GuiObject *selector;
    if (Model.layout[index].type == ELEM_TOGGLE) {
        *r = PageLabelRow{};
        o.column[relrow][0] = GUI_CreateButtonPlateText(&r->button, 0, static_cast<uint16_t>(y), TOGGLE_W,
                                                        Display.metrics.line_height, &Display.label[LABEL_BUTTON],
                                                        elem_label, open_toggle_icons, as_data(index));
        selector = GUI_CreateTextSelectPlate(&r->value, SOURCE_X, static_cast<uint16_t>(y), SOURCE_W,
                                             Display.metrics.line_height, &Display.label[LABEL_TEXTSEL], delete_element,
                                             source_value, as_data(index));
        o.column[relrow][1] = selector;
    } else {
        selector = PAGE_CreateLabelRow(r, y, SOURCE_X, SOURCE_W, nullptr, elem_label, source_value, delete_element,
                                       as_data(index));
        o.column[relrow][0] = selector;
    }
    GUI_TextSelectEnablePress(&r->value, (state().deleting >> index) & 1);
    return Model.layout[index].type == ELEM_TOGGLE ? 2 : 1;
}

// ---- Quick pages, adding, loading ----------------------------------------------------------------

const char *quickpage_label(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, "%s %d", _tr("Menu"), from_data(data) + 1);
    return tempstring;
}

// Steps through the pages that may be chosen in the model's mixer mode; at the ends the slot keeps
// its page.
const char *quickpage_value(GuiObject *, int8_t dir, void *data) {
    uint8_t &page = Model.quickpage[from_data(data)];
    if (dir) {
        const int step = dir > 0 ? 1 : -1, first = PAGE_GetStartPage(), last = PAGE_GetNumPages() - 1;
        int p = page + step;
        while (p >= first && p <= last && !PAGE_IsValid(static_cast<unsigned>(p))) p += step;
        if (p >= first && p <= last) page = static_cast<uint8_t>(p);
    }
    return PAGE_GetName(page);
}

int quickpage_row(int slot, int relrow, int y) {
    ListObjs &o = list_objs();
    PageLabelRow *r = &o.rows[relrow];
    *r = PageLabelRow{};
    const uint16_t h = Display.metrics.line_height;
    GUI_CreateLabelBox(&r->label, 0, static_cast<uint16_t>(y), ELEM_LABEL_W, h, &Display.label[LABEL_DEFAULT],
                       quickpage_label, nullptr, as_data(slot));
    o.column[relrow][0] = GUI_CreateTextSelectPlate(&r->value, 0, static_cast<uint16_t>(y + h), FULL_W, h,
                                                    &Display.label[LABEL_TEXTSEL], nullptr, quickpage_value,
                                                    as_data(slot));
    return 1;
}

const char *newelem_value(GuiObject *, int8_t dir, void *) {
    LayoutState &s = state();
    s.newelem = static_cast<uint8_t>(GUI_TextSelectHelper(s.newelem, 0, ELEM_LAST - 1, dir, 1, 1));
    return elem_name(s.newelem);
}

const char *add_text(GuiObject *, const void *) { return _tr("Add"); }

// The element added goes into the first free slot, centred below the name line, showing nothing yet.
void add_element(GuiObject *, const void *) {
    const int slot = used_slots();
    if (slot >= NUM_ELEMS) return;
    const uint8_t kind = state().newelem;
    uint16_t w, h;
    GetElementSize(kind, &w, &h);
    LayoutElement e{};
    e.type = kind & 0xf;
    e.x = static_cast<uint32_t>(LCD_WIDTH - w) / 2;
    e.y = static_cast<uint32_t>(LCD_HEIGHT - HEADER_AREA - h) / 2 + HEADER_AREA;
    Model.layout[slot] = e;
    state().deleting = 0;
    // The list moves down a row with the row it gained, so the add row stays where it was.
    remember_position();
    show_list(static_cast<uint16_t>(current_selected + 0x100));
    const int add_row = element_count() + NUM_QUICKPAGES;
    GUI_SetSelected(GUI_ShowScrollableRowCol(&list_objs().list, add_row, 1));
}

int add_row(int relrow, int y) {
    ListObjs &o = list_objs();
    PageLabelRow *r = &o.rows[relrow];
    *r = PageLabelRow{};
    const uint16_t h = Display.metrics.line_height;
    o.column[relrow][0] = GUI_CreateTextSelectPlate(&r->value, 0, static_cast<uint16_t>(y), ADD_W, h,
                                                    &Display.label[LABEL_TEXTSEL], nullptr, newelem_value, nullptr);
    o.column[relrow][1] = GUI_CreateButtonPlateText(&r->button, ADD_W, static_cast<uint16_t>(y), ADD_BUTTON_W, h,
                                                    &Display.label[LABEL_BUTTON], add_text, add_element, nullptr);
    return 2;
}

const char *load_text(GuiObject *, const void *) { return _tr("Load"); }

void load_layout(GuiObject *, const void *) {
    // Back on this row, the last, however many rows the layout loaded makes.
    current_selected = 0xffff;
    shown = SHOWN_OTHER;
    MODELPage_ShowLoadSave(LOADSAVE_LAYOUT, PAGE_MainLayoutInit);
}

int load_row(int relrow, int y) {
    ListObjs &o = list_objs();
    PageLabelRow *r = &o.rows[relrow];
    *r = PageLabelRow{};
    o.column[relrow][0] = GUI_CreateButtonPlateText(&r->button, 0, static_cast<uint16_t>(y), FULL_W,
                                                    Display.metrics.line_height, &Display.label[LABEL_BUTTON],
                                                    load_text, load_layout, nullptr);
    return 1;
}

// ---- The list ------------------------------------------------------------------------------------

int layout_row(int absrow, int relrow, int y, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS) return 0;
    ListObjs &o = list_objs();
    o.column[relrow][0] = o.column[relrow][1] = nullptr;
    const int n = element_count();
    if (absrow < n) return element_row(absrow, relrow, y);
    absrow -= n;
    if (absrow < NUM_QUICKPAGES) return quickpage_row(absrow, relrow, y);
    if (absrow == NUM_QUICKPAGES) return add_row(relrow, y);
    if (absrow == NUM_QUICKPAGES + 1) return load_row(relrow, y);
    return 0;
}

GuiObject *layout_object(int relrow, int col, void *) {
    if (relrow < 0 || relrow >= PAGE_LIST_ROWS || col < 0 || col > 1) return nullptr;
    return list_objs().column[relrow][col];
}

int layout_row_size(int absrow, void *) {
    const int quick = absrow - element_count();
    return quick >= 0 && quick < NUM_QUICKPAGES ? QUICKPAGE_UNITS : 1;
}

// Exit goes back to the menu; holding Enter shows the positions.
unsigned list_buttons(uint32_t buttons, uint8_t flags, void *data) {
    if ((flags & BUTTON_EV_LONGPRESS) && (buttons & BUTTON_MASK(BUT_ENTER))) {
        remember_position();
        show_positions(0);
        return 1;
    }
    return PAGE_ExitToMenu(buttons, flags, data);
}

void show_list(uint16_t position) {
    PAGE_StartPage(_tr("Layout: Long-Press ENT"), list_buttons);
    GUI_SelectionNotify(nullptr);
    ListObjs &o = list_objs();
    memset(&o, 0, sizeof o);
    LayoutState &s = state();
    shown = SHOWN_LIST;
    s.moving = -1;
    const int rows = element_count() + NUM_QUICKPAGES + 2;
    PAGE_CreateList(&o.list, rows, layout_row, layout_object, nullptr, layout_row_size);
    GUI_SetSelected(GUI_ShowScrollableRowOffset(&o.list, position));
}

// ---- Position mode -------------------------------------------------------------------------------

constexpr int X_LABEL_X = 0, X_VALUE_X = 8, X_VALUE_W = 13, Y_LABEL_X = 22, Y_VALUE_X = 30, Y_VALUE_W = 10;
constexpr int VALUE_Y = 1, VALUE_H = 6;
constexpr int SYMBOL_X = 41, SYMBOL_W = 9, SYMBOL_H = 5;
// The four-way arrow shown while an element moves: one 5-bit column per pixel column, bit 0 at
// the top.
constexpr uint8_t move_symbol[SYMBOL_W] = {4, 14, 0, 10, 27, 10, 0, 14, 4};

void draw_move_symbol(GuiObject *obj, const void *) {
    const GuiBox &b = obj->box;
    for (int col = 0; col < SYMBOL_W; col++)
        for (int row = 0; row < SYMBOL_H; row++)
            if ((move_symbol[col] >> row) & 1) LCD_PlotPixel(b.x + col, b.y + row, GUI_INK);
}

const char *position_value(GuiObject *, const void *data) {
    tfp_snprintf(tempstring, sizeof tempstring, "%d", from_data(data) ? state().y : state().x);
    return tempstring;
}

const char *position_label(GuiObject *, const void *data) {
    const int index = from_data(data);
    const int n = elem_abs_to_rel(index) + 1;
    switch (Model.layout[index].type) {
    case ELEM_MODELICO: return _tr("Model");
    case ELEM_BATTERY: tfp_snprintf(tempstring, sizeof tempstring, "B: %d", n); break;
    case ELEM_TXPOWER: tfp_snprintf(tempstring, sizeof tempstring, "P: %d", n); break;
    default: tfp_snprintf(tempstring, sizeof tempstring, "%d", n); break;
    }
    return tempstring;
}

void press_nothing(GuiObject *, int8_t, const void *) {}

int focused_element() {
    PositionObjs &o = position_objs();
    for (int i = 0; i < NUM_ELEMS; i++)
        if (objSELECTED == &o.elem[i].header) return i;
    return -1;
}

// The focused element's place and size, shown at the top.
void position_focus(GuiObject *) {
    LayoutState &s = state();
    const int index = focused_element();
    if (index < 0 || !GetWidgetLoc(&Model.layout[index], &s.x, &s.y, &s.w, &s.h)) return;
    PositionObjs &o = position_objs();
    _GUI_Redraw(&o.x_value.header);
    _GUI_Redraw(&o.y_value.header);
}

void create_element_labels() {
    PositionObjs &o = position_objs();
    const int used = used_slots();
    for (int i = 0; i < used; i++) {
        uint16_t x, y, w, h;
        if (!GetWidgetLoc(&Model.layout[i], &x, &y, &w, &h)) continue;
        const unsigned kind = Model.layout[i].type;
        LabelDesc desc = Display.label[LABEL_MICRO];
        desc.style = kind == ELEM_VTRIM || kind == ELEM_HTRIM ? LABEL_STYLE_BRACKET : LABEL_STYLE_SQUAREBOX;
        desc.fill_color = 0;
        GUI_CreateLabelBox(&o.elem[i], x, y, w, h, &desc, position_label, press_nothing, as_data(i));
    }
}

void show_positions(int focus) {
    PAGE_RemoveAllObjects();
    PositionObjs &o = position_objs();
    memset(&o, 0, sizeof o);
    LayoutState &s = state();
    shown = SHOWN_POSITIONS;
    s.moving = -1;
    s.x = s.y = s.w = s.h = 0;
    LabelDesc micro = Display.label[LABEL_MICRO];
    micro.style = LABEL_STYLE_NONE;
    GUI_CreateLabelBox(&o.x_label, X_LABEL_X, VALUE_Y, 0, 0, &micro, nullptr, nullptr, "X:");
    GUI_CreateLabelBox(&o.x_value, X_VALUE_X, VALUE_Y, X_VALUE_W, VALUE_H, &micro, position_value, nullptr, as_data(0));
    GUI_CreateLabelBox(&o.y_label, Y_LABEL_X, VALUE_Y, 0, 0, &micro, nullptr, nullptr, "Y:");
    GUI_CreateLabelBox(&o.y_value, Y_VALUE_X, VALUE_Y, Y_VALUE_W, VALUE_H, &micro, position_value, nullptr, as_data(1));
    LabelDesc plain{};
    GUI_CreateRectCB(&o.move_symbol, SYMBOL_X, VALUE_Y, SYMBOL_W, SYMBOL_H, &plain, draw_move_symbol, nullptr);
    GUI_SetHidden(&o.move_symbol.header, 1);
    create_element_labels();
    PAGE_SetActionCB(position_buttons);
    GUI_SelectionNotify(position_focus);
    GuiObject *first = (focus >= 0 && focus < NUM_ELEMS && (o.elem[focus].header.flags & OBJ_USED))
                           ? &o.elem[focus].header
                           : GUI_GetNextSelectable(nullptr);
    GUI_SetSelected(first);
}

// A coordinate stepped by d within lo..hi; one already beyond a limit does not move further out.
int step_coordinate(int v, int d, int lo, int hi) {
    const int n = v + d;
    if (d > 0 && n > hi) return v > hi ? v : hi;
    if (d < 0 && n < lo) return v < lo ? v : lo;
    return n;
}

void move_element(int dx, int dy) {
    LayoutState &s = state();
    const int index = s.moving;
    uint16_t x, y, w, h;
    if (index < 0 || !GetWidgetLoc(&Model.layout[index], &x, &y, &w, &h)) return;
    const int nx = step_coordinate(x, dx, 0, LCD_WIDTH - w), ny = step_coordinate(y, dy, 1, LCD_HEIGHT - h);
    if (nx == x && ny == y) return;
    // Where it was, with the pixel an image or a trim's ticks take around it.
    GUI_DrawBackground(x - 1, y - 1, w + 2, h + 2);
    Model.layout[index].x = static_cast<uint32_t>(nx);
    Model.layout[index].y = static_cast<uint32_t>(ny);
    PositionObjs &o = position_objs();
    for (GuiLabel &label : o.elem)
        if (label.header.flags & OBJ_USED) GUI_RemoveObj(&label.header);
    memset(o.elem, 0, sizeof o.elem);
    create_element_labels();
    GUI_SetSelected(&o.elem[index].header);
}

void set_moving(int index) {
    state().moving = static_cast<int8_t>(index);
    GUI_SetHidden(&position_objs().move_symbol.header, index < 0);
}

// Position mode's buttons: Exit stops moving, or goes back to the list; Enter starts moving the
// focused element; while it moves the arrows move it (by 10 while held). Everything else, and the
// arrows while nothing moves, go on to the toolkit (Up and Down pick the element).
unsigned position_buttons(uint32_t buttons, uint8_t flags, void *) {
    if (!(flags & (BUTTON_EV_PRESS | BUTTON_EV_LONGPRESS))) return 1;
    LayoutState &s = state();
    if (buttons & BUTTON_MASK(BUT_EXIT)) {
        if (s.moving >= 0) {
            set_moving(-1);
        } else {
            GUI_SelectionNotify(nullptr);
            PAGE_SetActionCB(nullptr);
            show_list(current_selected);
        }
        return 1;
    }
    if (s.moving < 0) {
        if (!(buttons & BUTTON_MASK(BUT_ENTER)) || (flags & BUTTON_EV_LONGPRESS)) return 0;
        const int index = focused_element();
        if (index >= 0) set_moving(index);
        return 1;
    }
    const int d = (flags & BUTTON_EV_LONGPRESS) ? 10 : 1;
    if (buttons & BUTTON_MASK(BUT_LEFT)) move_element(-d, 0);
    else if (buttons & BUTTON_MASK(BUT_RIGHT)) move_element(d, 0);
    else if (buttons & BUTTON_MASK(BUT_UP)) move_element(0, -d);
    else if (buttons & BUTTON_MASK(BUT_DOWN)) move_element(0, d);
    else return 0;
    return 1;
}
}  // namespace

int elem_abs_to_rel(int index) {
    if (!in_use(index)) return -1;
    const unsigned kind = Model.layout[index].type;
    int n = 0;
    for (int i = MAINPAGE_FindNextElem(kind, 0); i >= 0 && i < index; i = MAINPAGE_FindNextElem(kind, i + 1)) n++;
    return n;
}

int elem_rel_to_abs(unsigned kind, int n) {
    if (n < 0) return -1;
    for (int i = MAINPAGE_FindNextElem(kind, 0); i >= 0; i = MAINPAGE_FindNextElem(kind, i + 1))
        if (n-- == 0) return i;
    return -1;
}

int elem_get_count(unsigned kind) {
    int n = 0;
    for (int i = MAINPAGE_FindNextElem(kind, 0); i >= 0; i = MAINPAGE_FindNextElem(kind, i + 1)) n++;
    return n;
}

const char *GetBoxSource(char *buffer, unsigned src) { return CONFIG_BoxSourceName(buffer, src, false); }
const char *GetBoxSourceReal(char *buffer, unsigned src) { return CONFIG_BoxSourceName(buffer, src, true); }

void PAGE_MainLayoutInit(int8_t arg) {
    LayoutState &s = state();
    memset(&s, 0, sizeof s);
    show_list(arg == -1 ? current_selected : 0);
}

void PAGE_MainLayoutEvent(void) {}

void PAGE_MainLayoutExit(void) {
    if (shown == SHOWN_LIST) remember_position();
    GUI_SelectionNotify(nullptr);
}
