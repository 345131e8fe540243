// The widget object system.
//
// Every widget is a record in its caller's storage (a page's object area) that starts with a
// GuiObject head. The heads form one singly linked list, drawn in list order (a later object
// paints over an earlier one); only objects marked dirty are redrawn at the 100 ms refresh. The six
// navigation buttons move the focus through the selectable objects and press the focused one. A
// modal object (a dialog, the keyboard) and whatever was created after it take all input while it
// is shown. Nothing here allocates.
//
// Widget-specific operations take the widget's record; the operations of every kind take its
// GuiObject head (&record.header, or what the widget's creation function returned).
#pragma once

#include <stdint.h>

// Text-style descriptor: one per label kind in the display theme; widgets copy and adjust it.
struct LabelDesc {
    uint8_t font;  // font id, 0 = the theme's default font
    uint32_t style;
    uint16_t font_color;
    uint16_t fill_color;     // styles LABEL_STYLE_FILL and LABEL_STYLE_SQUAREBOX, rectangles
    uint16_t outline_color;  // rectangles
};

// Frame styles of a LabelDesc: codes 0-6 are the theme's box_type words, 7-10 are set by code.
enum LabelStyle : uint32_t {
    LABEL_STYLE_NONE,       // left-aligned, no frame
    LABEL_STYLE_CENTER,     // centred, no frame
    LABEL_STYLE_FILL,       // centred on a box filled with fill_color
    LABEL_STYLE_OUTLINE,    // centred, no frame (a rectangle outlines its box)
    LABEL_STYLE_UNDERLINE,  // left, one pixel further out, a line under the text across the box
    LABEL_STYLE_SQUAREBOX,  // centred in a box filled with fill_color, or outlined when that is 0
    LABEL_STYLE_INVERTED,   // centred, inverted on a filled box
    LABEL_STYLE_LEFT,       // left-aligned, no frame
    LABEL_STYLE_RIGHT,      // right-aligned, no frame
    LABEL_STYLE_BOX,        // centred in a rounded frame
    LABEL_STYLE_BRACKET,    // centred between bracket corners
};

struct GuiBox {
    uint16_t x, y;
    uint16_t width, height;
};

// A point on the screen, for touch dispatch.
struct GuiPoint {
    uint16_t x, y;
};

// Widget kinds (codes 0, 4 and 5 are unused).
enum GuiType : uint32_t {
    TypeButton = 1,
    TypeLabel = 2,
    TypeImage = 3,
    TypeDialog = 6,
    TypeXYGraph = 7,
    TypeBarGraph = 8,
    TypeTextSelect = 9,
    TypeListbox = 10,
    TypeKeyboard = 11,
    TypeScrollbar = 12,
    TypeScrollable = 13,
    TypeRect = 14,
};

enum : uint8_t {
    OBJ_USED = 0x01,           // linked into a list
    OBJ_HIDDEN = 0x02,         // not drawn, not touchable, skipped by navigation
    OBJ_MODAL = 0x04,          // it and the objects after it take all input
    OBJ_DIRTY = 0x08,          // redrawn at the next refresh
    OBJ_TRANSPARENT = 0x10,    // the box is cleared before each redraw
    OBJ_SELECTABLE = 0x20,     // can take the focus
    OBJ_IN_SCROLLABLE = 0x40,  // belongs to a scrollable's row list
};

// The common head of every widget record.
struct GuiObject {
    GuiBox box;  // a size of 0 has a meaning of its own for labels and buttons (as large as the text)
    GuiObject *next;
    GuiType type;
    uint8_t flags;
};

// Values of FullRedraw.
enum : uint8_t {
    REDRAW_DIRTY = 0,         // redraw dirty objects only
    REDRAW_UNLESS_DIALOG = 1, // clear and redraw everything, unless a dialog is open
    REDRAW_ALL = 2,           // clear and redraw everything
};

extern GuiObject *objHEAD;         // first object of the list
extern GuiObject *objSELECTED;     // the focused object
extern GuiObject *objTOUCHED;      // the object pressed, between press and release
extern GuiObject *objDIALOG;       // the open dialog
extern GuiObject *objModalButton;  // the open dialog's default button
extern uint8_t FullRedraw;

// Press types given to touch routines and press callbacks: they act on the release.
enum : int8_t { TOUCH_RELEASE = -1, TOUCH_PRESS = 0, TOUCH_LONG_PRESS = 4 };

// Called with the newly focused object, or null when the focus is dropped.
typedef void (*GuiSelectCallback)(GuiObject *obj);

// ---- The object list -----------------------------------------------------------------------------

// Removal does the kind's own tidying (a scrollable's rows and scroll bar, a list box's keys, a
// dialog's children), forgets the object as focused or touched, and unlinks it.
void GUI_RemoveObj(GuiObject *obj);
// Removes obj and every object after it.
void GUI_RemoveHierObjects(GuiObject *obj);
void GUI_RemoveAllObjects(void);
void GUI_SetHidden(GuiObject *obj, uint8_t hidden);
void _GUI_Redraw(GuiObject *obj);
// Marks every visible object dirty (rows included).
void GUI_RedrawAllObjects(void);
uint8_t GUI_ObjectNeedsRedraw(const GuiObject *obj);
uint8_t GUI_IsSelectable(const GuiObject *obj);
void GUI_GetSize(const GuiObject *obj, uint16_t *width, uint16_t *height);
uint8_t GUI_IsEmpty(void);
// The open dialog, else the first shown modal object, else null.
GuiObject *GUI_IsModal(void);

// ---- Drawing -------------------------------------------------------------------------------------

// Draws obj with its kind's routine and clears its dirty flag.
void GUI_DrawObject(GuiObject *obj);
void GUI_DrawObjects(void);
// Clears an area to the background; skipped during a full redraw (the screen was just cleared).
void GUI_DrawBackground(int x, int y, int w, int h);
// Redraws what is dirty (everything after a removal or GUI_DrawScreen), then updates the LCD.
void GUI_RefreshScreen(void);
void GUI_DrawScreen(void);

// ---- Focus ---------------------------------------------------------------------------------------

GuiObject *GUI_GetSelected(void);
void GUI_SetSelected(GuiObject *obj);
void GUI_SetSelectable(GuiObject *obj, uint8_t selectable);
GuiObject *GUI_Select1stSelectableObj(void);
// The focus after cur (before cur), wrapping around; rows of scrollables included, scrolling them
// as the focus passes their edges.
GuiObject *GUI_GetNextSelectable(GuiObject *cur);
GuiObject *GUI_GetPrevSelectable(GuiObject *cur);
void GUI_SelectionNotify(GuiSelectCallback callback);

// ---- Buttons, inputs and touch -------------------------------------------------------------------

// The navigation handler (Left, Right, Down, Up, Enter, Exit), in front of the other handlers.
void GUI_HandleButtons(uint8_t enable);
// The dialog handler (all buttons), in front; on while a dialog is open.
void GUI_HandleModalButtons(uint8_t enable);
// An input that just moved or switched on, for the focused source selector.
void GUI_HandleInput(int source, int32_t value);
// Presses the first shown object at point that takes touches (from start, or the modal object or
// the list head); 1 when handled. A press while another object is touched is not handled.
uint8_t _GUI_CheckTouch(const GuiPoint *point, uint8_t long_press, GuiObject *start);
uint8_t GUI_CheckTouch(const GuiPoint *point, uint8_t long_press);
// Releases the touched object.
void GUI_TouchRelease(void);

// ---- For the widget kinds ------------------------------------------------------------------------

// Appends obj to the list (the row list being built, inside a scrollable's row callback), used and dirty.
void connect_object(GuiObject *obj);
// Removes obj from the list at *list (the main list or a row list); false when it is not there.
bool remove_object_from(GuiObject **list, GuiObject *obj);
// Fills the head of a cleared record and connects it.
void init_object(GuiObject *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, GuiType type, uint8_t flags);
// A screen coordinate or length for the drawing routines (16-bit), saturated instead of wrapping.
inline int16_t GUI_Coord(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
// Sets or clears bits of a flag byte; true when that changed it.
inline bool GUI_SetBits(uint8_t *field, uint8_t bits, bool on) {
    const uint8_t before = *field;
    *field = static_cast<uint8_t>(on ? before | bits : before & ~bits);
    return *field != before;
}
// Ink for widgets that draw in the display's one colour.
constexpr uint16_t GUI_INK = 0xffff;
// Whether point lies in box (a box of width or height 0 holds the points on its edge).
bool GUI_PointInBox(const GuiBox *box, const GuiPoint *point);
// A metric that must not be 0 (a theme without media/config.ini leaves them all 0): fallback
// instead, said once on standard error.
uint8_t GUI_SaneMetric(uint8_t value, uint8_t fallback, const char *what);
