/*
 * Keeps the page's widgets in one linked list and runs drawing, focus and input over it. Creating
 * an object appends it to the list and marks it dirty; GUI_RefreshScreen later draws either the
 * whole list or just what is dirty. Button events reach the navigation or the modal handler, which
 * move the focus, or press an object and remember it in objTOUCHED until its release runs the
 * callback. An open dialog or other modal object narrows both drawing and navigation to itself and
 * the objects after it, so the list order matters throughout. Removal must go through the
 * functions here, because they also clear the globals that may still point at the object.
 */
#include "gui/gui.h"

#include <stdio.h>
#include <string.h>

#include "core/buttons.h"
#include "gfx/lcd_gfx.h"
#include "gui/bargraph.h"
#include "gui/button.h"
#include "gui/dialog.h"
#include "gui/image.h"
#include "gui/keyboard.h"
#include "gui/label.h"
#include "gui/listbox.h"
#include "gui/rect.h"
#include "gui/scrollable.h"
#include "gui/scrollbar.h"
#include "gui/textsel.h"
#include "gui/xygraph.h"
#include "host/lcd.h"

// Objects stand in order of creation, which is also the order of drawing and of the search for a
// touch.
GuiObject *objHEAD;
GuiObject *objSELECTED;
// The object pressed and not yet released; while it is set, touch_list refuses a press on another
// one.
GuiObject *objTOUCHED;
GuiObject *objDIALOG;
GuiObject *objModalButton;
// REDRAW_DIRTY draws only what is marked, REDRAW_UNLESS_DIALOG everything unless a dialog is open,
// and REDRAW_ALL everything in either case.
uint8_t FullRedraw;

namespace {
constexpr uint32_t LEFT = BUTTON_MASK(BUT_LEFT), RIGHT = BUTTON_MASK(BUT_RIGHT), DOWN = BUTTON_MASK(BUT_DOWN),
                   UP = BUTTON_MASK(BUT_UP), ENTER = BUTTON_MASK(BUT_ENTER), EXIT = BUTTON_MASK(BUT_EXIT);
constexpr uint8_t HANDLER_EVENTS = BUTTON_EV_PRESS | BUTTON_EV_RELEASE | BUTTON_EV_LONGPRESS | BUTTON_EV_PRIORITY;
constexpr int MAX_FALLBACK_NOTES = 8;

// Told of a new focus by GUI_SetSelected and of a lost one, as null, by drop_focus. A focus
// cleared by forget is not reported.
GuiSelectCallback select_notify;
ButtonHook navigation_hook;
ButtonHook modal_hook;
// The box of the last dialog drawn, cleared and redrawn under once the dialog is gone.
struct {
    // Set while the screen still shows a dialog's box; a full redraw or restore_under_dialog
    // resets it.
    uint8_t drawn;
    GuiBox box;
} dialog_box;
// Metrics already reported as falling back.
const char *fallback_notes[MAX_FALLBACK_NOTES];

bool shown(const GuiObject *obj) { return !(obj->flags & OBJ_HIDDEN); }
bool focusable(const GuiObject *obj) { return shown(obj) && (obj->flags & OBJ_SELECTABLE); }

GuiScrollable *as_scrollable(GuiObject *obj) {
    return obj && obj->type == TypeScrollable ? reinterpret_cast<GuiScrollable *>(obj) : nullptr;
}

void fill(int x, int y, int w, int h) {
    LCD_FillRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w), static_cast<int16_t>(h), 0);
}

// Goes through GUI_DrawBackground, so during a full redraw it clears nothing smaller than the
// screen.
void clear_box(const GuiBox &b) { GUI_DrawBackground(b.x, b.y, b.width, b.height); }

// The link that points at obj in the list from head, or null.
GuiObject **find_link(GuiObject **head, const GuiObject *obj) {
    // Walks the addresses of the links, so that a caller can unhook the first object just like a
    // later one, by writing to the link.
    for (GuiObject **link = head; *link; link = &(*link)->next)
        if (*link == obj) return link;
    return nullptr;
}

// The list that holds obj: its scrollable's rows, or the main list.
GuiObject **list_of(const GuiObject *obj) {
    if (obj->flags & OBJ_IN_SCROLLABLE) {
        // A row whose scrollable is not found is looked for in the main list.
        if (GuiScrollable *s = GUI_FindScrollableParent(obj)) return &s->rows;
    }
    return &objHEAD;
}

bool in_chain(const GuiObject *from, const GuiObject *obj) {
    for (; from; from = from->next)
        if (from == obj) return true;
    return false;
}

// Clears each global that points at obj, so that no later event or refresh reaches a removed
// record.
void forget(const GuiObject *obj) {
    if (objTOUCHED == obj) objTOUCHED = nullptr;
    if (objSELECTED == obj) objSELECTED = nullptr;
    if (objDIALOG == obj) objDIALOG = nullptr;
    if (objModalButton == obj) objModalButton = nullptr;
}

// The kind's own part of a removal.
void remove_parts(GuiObject *obj) {
    switch (obj->type) {
        case TypeDialog:
            GUI_HandleModalButtons(0);
            // The dialog's buttons were created after it and so follow it in the list; they go
            // with everything else from there on. The dialog itself is still linked at this point,
            // which keeps its next pointer valid.
            if (obj->next) GUI_RemoveHierObjects(obj->next);
            objDIALOG = nullptr;
            objModalButton = nullptr;
            break;
        case TypeListbox: listbox_remove(obj); break;
        case TypeKeyboard: keyboard_remove(obj); break;
        case TypeScrollable: {
            GuiScrollable *s = as_scrollable(obj);
            // The rows hang on the scrollable's own list, so removing the scrollable from the main
            // list would not reach them.
            GUI_RemoveScrollableObjs(s);
            GUI_RemoveObj(&s->scrollbar.header);
            break;
        }
        // A scroll bar of this build registers no button handler.
        case TypeScrollbar:
        case TypeButton:
        case TypeLabel:
        case TypeImage:
        case TypeXYGraph:
        case TypeBarGraph:
        case TypeTextSelect:
        case TypeRect: break;
    }
}

}  // namespace

// Only the globals forget an object that is not in the list.
bool remove_object_from(GuiObject **head, GuiObject *obj) {
    // Covers a record never linked or already removed; false tells GUI_RemoveObj to leave the
    // redraw state alone.
    if (!(obj->flags & OBJ_USED) || !find_link(head, obj)) {
        forget(obj);
        return false;
    }
    // Runs while obj is still linked and marked used, since a dialog finds its followers through
    // obj->next.
    remove_parts(obj);
    forget(obj);
    obj->flags &= static_cast<uint8_t>(~OBJ_USED);
    // The kind's part may have changed the list before obj.
    if (GuiObject **link = find_link(head, obj)) *link = obj->next;
    obj->next = nullptr;
    return true;
}

namespace {
void mark_shown(GuiObject *head) {
    for (GuiObject *o = head; o; o = o->next) {
        // On a hidden object the dirty flag means that its box must still be cleared. Callers have
        // cleared the area or want only drawing, so the flag is dropped.
        if (!shown(o)) {
            o->flags &= static_cast<uint8_t>(~OBJ_DIRTY);
            continue;
        }
        o->flags |= OBJ_DIRTY;
        if (GuiScrollable *s = as_scrollable(o)) mark_shown(s->rows);
    }
}

// Draws a list in order; hidden objects only lose their dirty flag.
void draw_list(GuiObject *head) {
    for (GuiObject *o = head; o; o = o->next) {
        if (shown(o))
            GUI_DrawObject(o);
        else
            o->flags &= static_cast<uint8_t>(~OBJ_DIRTY);
    }
}

void save_dialog_box(const GuiObject *obj) {
    dialog_box.drawn = 1;
    // Copied, because the dialog's record belongs to the caller and may be gone when the area is
    // restored.
    dialog_box.box = obj->box;
}

bool touches(const GuiBox &b, const GuiBox &a) {
    // Edges that merely meet count too: a box at 0 with width 10 touches an area that starts at
    // 10. An icon's focus frame, for one, lies a pixel outside its box.
    return b.x + b.width >= a.x && b.x <= a.x + a.width && b.y + b.height >= a.y && b.y <= a.y + a.height;
}

// The dialog drawn last is gone: clears its box and redraws what it covered, and every label (a
// label may have no size of its own).
void restore_under_dialog() {
    const GuiBox area = dialog_box.box;
    dialog_box.drawn = 0;
    // Only clears and marks here; the refresh_list call that follows in refresh does the drawing.
    clear_box(area);
    for (GuiObject *o = objHEAD; o; o = o->next) {
        if (!shown(o) || !(o->type == TypeLabel || touches(o->box, area))) continue;
        o->flags |= OBJ_DIRTY;
        if (GuiScrollable *s = as_scrollable(o)) mark_shown(s->rows);
    }
}

// The incremental pass over a list from start: boxes of newly hidden objects cleared, then dirty
// objects drawn; a dirty scrollable clears its box and redraws its rows.
void refresh_list(GuiObject *start) {
    // A pass of its own, before anything is drawn: clearing in the drawing loop could wipe an
    // object drawn just before.
    for (GuiObject *o = start; o; o = o->next) {
        if (shown(o) || !(o->flags & OBJ_DIRTY)) continue;
        clear_box(o->box);
        o->flags &= static_cast<uint8_t>(~OBJ_DIRTY);
    }
    for (GuiObject *o = start; o; o = o->next) {
        if (!shown(o)) continue;
        GuiScrollable *s = as_scrollable(o);
        // A scrollable without rows is handled below like a plain object.
        if (s && s->rows) {
            if (o->flags & OBJ_DIRTY) {
                clear_box(o->box);
                // The cleared box took the rows with it, so each shown row has to be drawn again
                // by the call below.
                mark_shown(s->rows);
                o->flags &= static_cast<uint8_t>(~OBJ_DIRTY);
            }
            // Also done when the scrollable itself is clean, as a single row may be dirty.
            refresh_list(s->rows);
        } else if (o->flags & OBJ_DIRTY) {
            // A transparent object does not cover its whole box, so the old content would show
            // through.
            if (o->flags & OBJ_TRANSPARENT) clear_box(o->box);
            if (o->type == TypeDialog) save_dialog_box(o);
            GUI_DrawObject(o);
        }
    }
}

void refresh() {
    GuiObject *modal = GUI_IsModal();
    if (FullRedraw != REDRAW_DIRTY) {
        // The full redraw is put off only when the modal object is a dialog and the state is
        // REDRAW_UNLESS_DIALOG; a modal object of another type does not stop it.
        if (!modal || modal->type != TypeDialog || FullRedraw == REDRAW_ALL) {
            // The screen is cleared as a whole, so no old dialog box is left to restore; a dialog
            // drawn below records its box again.
            dialog_box.drawn = 0;
            LCD_Clear(0);
            FullRedraw = REDRAW_UNLESS_DIALOG;  // the widgets' own background clears are skipped
            for (GuiObject *o = objHEAD; o; o = o->next) {
                if (!shown(o)) {
                    o->flags &= static_cast<uint8_t>(~OBJ_DIRTY);
                    continue;
                }
                if (o->type == TypeDialog) save_dialog_box(o);
                GUI_DrawObject(o);
            }
            FullRedraw = REDRAW_DIRTY;
            return;
        }
        // With a dialog open the request drops to an incremental pass, which keeps the page behind
        // the dialog on the screen.
        FullRedraw = REDRAW_DIRTY;
    }
    // Comes before the list pass, which draws the objects marked here.
    if (dialog_box.drawn && !objDIALOG) restore_under_dialog();
    // Objects before the modal one are not visited; their dirty flags wait until it is gone.
    refresh_list(modal ? modal : objHEAD);
}

// The scrollable that answers for a focus on cur: the one whose rows hold cur, or cur itself when
// it is a scrollable holding the focus.
GuiScrollable *scrollable_of_focus(GuiObject *cur) {
    // A row answers through its parent, which may be null; callers then treat the row as a plain
    // object.
    if (cur->flags & OBJ_IN_SCROLLABLE) return GUI_FindScrollableParent(cur);
    return as_scrollable(cur);
}

typedef GuiObject *(*ScrollableStep)(GuiScrollable *s, GuiObject *cur);

// The next (previous) focus that the scrollable answering for *cur gives; when it lets the focus
// go, *cur becomes the scrollable, for the walk to go on from there.
GuiObject *within_scrollable(GuiObject **cur, ScrollableStep step) {
    if (!*cur) return nullptr;
    GuiScrollable *s = scrollable_of_focus(*cur);
    if (!s) return nullptr;
    // Null from step means that the focus leaves the rows at this end.
    if (GuiObject *row = step(s, *cur)) return row;
    *cur = &s->header;
    return nullptr;
}

// The focus on obj: a scrollable takes it on its first (last) row.
GuiObject *entering(GuiObject *obj, ScrollableStep step) {
    GuiScrollable *s = as_scrollable(obj);
    GuiObject *row = s ? step(s, nullptr) : nullptr;
    // A scrollable that offers no row takes the focus itself.
    return row ? row : obj;
}

// Navigation starts at the modal object; a current object outside its part counts as none.
GuiObject *navigation_start(GuiObject **cur) {
    GuiObject *modal = GUI_IsModal();
    // Dropping an outside object makes the walk begin at the modal one, so the focus cannot move
    // on through the page behind it.
    if (modal && *cur && !in_chain(modal, *cur)) *cur = nullptr;
    return modal ? modal : objHEAD;
}

void drop_focus() {
    GuiObject *old = objSELECTED;
    if (!old) return;
    // The old object must be drawn once more to lose its focused look.
    old->flags |= OBJ_DIRTY;
    objSELECTED = nullptr;
    if (select_notify) select_notify(nullptr);
}

void focus(GuiObject *next) {
    if (next && next != objSELECTED) GUI_SetSelected(next);
}

unsigned navigation_release(uint32_t buttons, uint8_t flags, unsigned consumed) {
    // A touch ends with the release of Left, Right or Enter, even when the focus moved meanwhile
    // (another button pressed during the hold): a touch left behind would block every later press.
    if (objTOUCHED && (buttons & (LEFT | RIGHT | ENTER))) {
        GUI_TouchRelease();
        return 1;
    }
    // Tested after the touch, so that the end of a long hold still releases the touched object but
    // does not move the focus.
    if (flags & BUTTON_EV_LONGRELEASE) return 0;
    // Without a focus, Up acts like Down and picks the first focusable object.
    if ((buttons & DOWN) || ((buttons & UP) && !objSELECTED)) {
        focus(GUI_GetNextSelectable(objSELECTED));
        return 1;
    }
    if (buttons & UP) {
        focus(GUI_GetPrevSelectable(objSELECTED));
        return 1;
    }
    // Without a focus, Exit is left to others, unless a modal object makes consumed 1.
    if ((buttons & EXIT) && objSELECTED) {
        if (objDIALOG)
            DialogClose(objDIALOG, 0);
        else
            drop_focus();
        return 1;
    }
    return consumed;
}

unsigned navigation_press(uint32_t buttons, uint8_t flags, unsigned consumed) {
    const bool long_press = flags & BUTTON_EV_LONGPRESS;
    if (buttons & (DOWN | UP | EXIT)) {
        // The action comes with the release; holding Up or Down does not repeat it.
        return long_press ? consumed : 1;
    }
    if ((buttons & ENTER) && long_press) return consumed;  // left to the pages' long-press actions
    GuiObject *obj = objSELECTED;
    if (!obj) return consumed;
    // A second button pressed during a hold may act on the object already touched but not on
    // another one.
    const bool free_to_touch = !objTOUCHED || objTOUCHED == obj;
    const bool selector = obj->type == TypeTextSelect;
    const int8_t press_type = long_press ? TOUCH_LONG_PRESS : TOUCH_PRESS;
    if (buttons & (LEFT | RIGHT)) {
        if (selector && free_to_touch) {
            // Right wins when both bits are set.
            GUI_PressTextSelect(obj, (buttons & RIGHT) ? BUT_RIGHT : BUT_LEFT, press_type);
            objTOUCHED = obj;
        }
    } else if ((buttons & ENTER) && free_to_touch) {
        if (selector) {
            // For Enter the touch is kept only if the selector reports that it took the press; for
            // Left and Right it is always kept.
            if (GUI_PressTextSelect(obj, BUT_ENTER, press_type)) objTOUCHED = obj;
        } else {
            // Pressed at the centre of its box; the walk starts at the focused object, so that an
            // earlier object under the same point is not pressed instead.
            const GuiPoint centre{static_cast<uint16_t>(obj->box.x + obj->box.width / 2),
                                  static_cast<uint16_t>(obj->box.y + obj->box.height / 2)};
            // For a box at 100,20 of 37 x 15 the point is 118,27. A box of 0 x 0 gives its own
            // corner, which GUI_PointInBox accepts.
            _GUI_CheckTouch(&centre, long_press, obj);
        }
    }
    return 1;
}

unsigned navigation_handler(uint32_t buttons, uint8_t flags, void *) {
    // While something is modal, buttons not used here count as consumed too, so that they do not
    // act on the page behind.
    const unsigned consumed = GUI_IsModal() ? 1 : 0;
    // Handled before the test for an empty list, because a touch must end even if the page was
    // emptied meanwhile.
    if (flags & BUTTON_EV_RELEASE) return navigation_release(buttons, flags, consumed);
    if (!objHEAD) return consumed;
    return navigation_press(buttons, flags, consumed);
}

// A dialog's buttons: Exit presses the default button, Enter the focused one; the others move the
// focus through the navigation handler.
unsigned modal_handler(uint32_t buttons, uint8_t flags, void *) {
    if (flags & BUTTON_EV_RELEASE) return 1;
    GuiObject *target;
    if (buttons & EXIT)
        target = objModalButton;
    else if (buttons & ENTER)
        target = objSELECTED ? objSELECTED : objModalButton;
    else
        return 0;
    if (target) {
        // Press and release in one step: objTOUCHED is set just for GUI_TouchRelease to pick up,
        // so the button's callback runs from this event.
        objTOUCHED = target;
        GUI_TouchRelease();
    }
    return 1;
}

// Whether obj takes a press at point.
bool takes_touch(GuiObject *obj, const GuiPoint *point) {
    const bool inside = GUI_PointInBox(&obj->box, point);
    switch (obj->type) {
        case TypeButton: return inside;
        // A label or image without a callback lets the touch pass to a later object under the same
        // point.
        case TypeLabel: return inside && reinterpret_cast<GuiLabel *>(obj)->press_cb;
        case TypeImage: return inside && reinterpret_cast<GuiImage *>(obj)->press_cb;
        case TypeXYGraph: return inside && xygraph_touchable(obj);
        case TypeTextSelect:
        case TypeListbox:
        case TypeScrollbar:
        case TypeScrollable: return inside;
        // Takes a touch at any point, so objects after a keyboard in the list are not reached.
        case TypeKeyboard: return true;
        // A dialog refuses the touch itself; its buttons come later in the list and get it there.
        case TypeDialog:
        case TypeBarGraph:
        case TypeRect: break;
    }
    return false;
}

uint8_t press(GuiObject *obj, const GuiPoint *point, int8_t press_type) {
    switch (obj->type) {
        // Only marks the button for redraw; its callback waits for release.
        case TypeButton: obj->flags |= OBJ_DIRTY; return 1;
        case TypeLabel: return GUI_TouchLabel(obj, point, press_type);
        case TypeImage: return GUI_TouchImage(obj, point, press_type);
        case TypeXYGraph: return GUI_TouchXYGraph(obj, point, press_type);
        case TypeTextSelect: return GUI_TouchTextSelect(obj, point, press_type);
        case TypeListbox: return GUI_TouchListbox(obj, point, press_type);
        case TypeKeyboard: return GUI_TouchKeyboard(obj, point, press_type);
        case TypeScrollbar: return GUI_TouchScrollbar(obj, point, press_type);
        // A scrollable does not get here through touch_list, which goes down into its rows first.
        case TypeScrollable:
        case TypeDialog:
        case TypeBarGraph:
        case TypeRect: break;
    }
    return 0;
}

uint8_t touch_list(GuiObject *start, const GuiPoint *point, int8_t press_type) {
    for (GuiObject *o = start; o; o = o->next) {
        if (!shown(o) || !takes_touch(o, point)) continue;
        // The search ends with the rows: a point inside the scrollable but on no row presses
        // nothing behind it.
        if (GuiScrollable *s = as_scrollable(o)) return touch_list(s->rows, point, press_type);
        if (objTOUCHED && objTOUCHED != o) return 0;
        // Set before the press and kept even if press returns 0, so that the release goes to the
        // same object.
        objTOUCHED = o;
        return press(o, point, press_type);
    }
    return 0;
}

void release(GuiObject *obj) {
    switch (obj->type) {
        case TypeButton: {
            GuiButton *b = reinterpret_cast<GuiButton *>(obj);
            obj->flags |= OBJ_DIRTY;
            // Last, because the callback may remove the button, as the Ok and Cancel callbacks do
            // by closing their dialog.
            if (b->press_cb) b->press_cb(obj, b->data);
            break;
        }
        case TypeLabel: GUI_TouchLabel(obj, nullptr, TOUCH_RELEASE); break;
        case TypeImage: GUI_TouchImage(obj, nullptr, TOUCH_RELEASE); break;
        case TypeTextSelect: GUI_TouchTextSelect(obj, nullptr, TOUCH_RELEASE); break;
        case TypeKeyboard: GUI_TouchKeyboard(obj, nullptr, TOUCH_RELEASE); break;
        case TypeScrollbar: GUI_TouchScrollbar(obj, nullptr, TOUCH_RELEASE); break;
        // These kinds have no release step; forgetting the touch is all that happens.
        case TypeDialog:
        case TypeXYGraph:
        case TypeBarGraph:
        case TypeListbox:
        case TypeScrollable:
        case TypeRect: break;
    }
}
}  // namespace

// ---- The object list ---------------------------------------------------------------------------

void connect_object(GuiObject *obj) {
    obj->next = nullptr;
    // Marked dirty, so the next refresh draws it without a further call.
    obj->flags |= OBJ_USED | OBJ_DIRTY;
    // Appended at the end. Dialogs rely on this: buttons created after the dialog are found, drawn
    // and removed as its followers.
    GuiObject **link = &objHEAD;
    // A record created again without being removed stays where it is (no loop in the list).
    while (*link && *link != obj) link = &(*link)->next;
    *link = obj;
}

void init_object(GuiObject *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, GuiType type, uint8_t flags) {
    obj->box = GuiBox{x, y, w, h};
    obj->type = type;
    // Replaces the old flags, so it must come before connect_object adds OBJ_USED and OBJ_DIRTY.
    obj->flags = flags;
    connect_object(obj);
}

void GUI_RemoveObj(GuiObject *obj) {
    if (!obj) return;
    const bool dialog = obj->type == TypeDialog;
    if (!remove_object_from(list_of(obj), obj)) return;
    // A dialog needs no full redraw, as refresh restores the area under it; this also overrides
    // the state that removing its buttons left. Other removals leave pixels that no object would
    // clear, so the page is drawn anew, even under a modal dialog if the list is now empty.
    FullRedraw = dialog ? REDRAW_DIRTY : objHEAD ? REDRAW_UNLESS_DIALOG : REDRAW_ALL;
}

void GUI_RemoveHierObjects(GuiObject *obj) {
    if (!obj) return;
    if (obj == objHEAD) {
        GUI_RemoveAllObjects();
    } else if (GuiObject **link = find_link(list_of(obj), obj)) {
        // The link before obj stays: each removal moves the next object into it.
        while (*link) GUI_RemoveObj(*link);
    }
    // Replaces the REDRAW_ALL of an emptied list as well.
    FullRedraw = REDRAW_UNLESS_DIALOG;
}

void GUI_RemoveAllObjects(void) {
    while (objHEAD) GUI_RemoveObj(objHEAD);
    FullRedraw = REDRAW_ALL;
}

void GUI_SetHidden(GuiObject *obj, uint8_t hidden) {
    // Dirty and hidden together make refresh_list clear the box; dirty and shown make it draw the
    // object.
    if (GUI_SetBits(&obj->flags, OBJ_HIDDEN, hidden)) obj->flags |= OBJ_DIRTY;
}

void _GUI_Redraw(GuiObject *obj) { obj->flags |= OBJ_DIRTY; }

// Draws nothing itself and leaves FullRedraw alone, so the next refresh repaints the objects
// without clearing the whole screen.
void GUI_RedrawAllObjects(void) { mark_shown(objHEAD); }

uint8_t GUI_ObjectNeedsRedraw(const GuiObject *obj) { return (obj->flags & OBJ_DIRTY) ? 1 : 0; }
uint8_t GUI_IsSelectable(const GuiObject *obj) { return (obj->flags & OBJ_SELECTABLE) ? 1 : 0; }

void GUI_GetSize(const GuiObject *obj, uint16_t *width, uint16_t *height) {
    *width = obj->box.width;
    *height = obj->box.height;
}

uint8_t GUI_IsEmpty(void) { return objHEAD ? 0 : 1; }

GuiObject *GUI_IsModal(void) {
    // A dialog wins over a modal object that stands earlier in the list.
    if (objDIALOG) return objDIALOG;
    for (GuiObject *o = objHEAD; o; o = o->next)
        if ((o->flags & (OBJ_USED | OBJ_MODAL | OBJ_HIDDEN)) == (OBJ_USED | OBJ_MODAL)) return o;
    return nullptr;
}

// ---- Drawing -----------------------------------------------------------------------------------

void GUI_DrawObject(GuiObject *obj) {
    switch (obj->type) {
        case TypeButton: GUI_DrawButton(obj); break;
        case TypeLabel: GUI_DrawLabel(obj); break;
        case TypeImage: GUI_DrawImage(obj); break;
        case TypeDialog: GUI_DrawDialog(obj); break;
        case TypeXYGraph: GUI_DrawXYGraph(obj); break;
        case TypeBarGraph: GUI_DrawBarGraph(obj); break;
        case TypeTextSelect: GUI_DrawTextSelect(obj); break;
        case TypeListbox: GUI_DrawListbox(obj, 1); break;
        case TypeKeyboard: GUI_DrawKeyboard(obj); break;
        case TypeScrollbar: GUI_DrawScrollbar(obj); break;
        case TypeScrollable: GUI_DrawScrollable(obj); break;
        case TypeRect: GUI_DrawRect(obj); break;
    }
    // Cleared after drawing, so a mark that an object sets on itself while being drawn is lost.
    obj->flags &= static_cast<uint8_t>(~OBJ_DIRTY);
}

void GUI_DrawObjects(void) { draw_list(objHEAD); }

void GUI_DrawScrollable(GuiObject *obj) {
    if (GuiScrollable *s = as_scrollable(obj)) draw_list(s->rows);
}

void GUI_DrawBackground(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // In a full redraw the screen is already clear, and a widget's own clear could wipe a
    // neighbour drawn before it; only one of the whole screen's size still goes through.
    if (FullRedraw == REDRAW_DIRTY) {
        if (objDIALOG)
            GUI_DialogDrawBackground(x, y, w, h);
        else
            fill(x, y, w, h);
    } else if (w == HOST_LCD_WIDTH && h == HOST_LCD_HEIGHT) {
        fill(x, y, w, h);
    }
}

void GUI_RefreshScreen(void) {
    refresh();
    LCD_ForceUpdate();
}

void GUI_DrawScreen(void) {
    FullRedraw = REDRAW_ALL;
    GUI_RefreshScreen();
}

// ---- Focus -------------------------------------------------------------------------------------

GuiObject *GUI_GetSelected(void) { return objSELECTED; }

void GUI_SetSelected(GuiObject *obj) {
    // Null does not take the focus away; drop_focus does that.
    if (!obj || obj == objSELECTED) return;
    if (objSELECTED) objSELECTED->flags |= OBJ_DIRTY;
    // Set before the callback, so that GUI_GetSelected already gives the new object there.
    objSELECTED = obj;
    if (select_notify) select_notify(obj);
    obj->flags |= OBJ_DIRTY;
}

void GUI_SetSelectable(GuiObject *obj, uint8_t selectable) {
    GUI_SetBits(&obj->flags, OBJ_SELECTABLE, selectable);
    // Otherwise Enter would still act on an object that can no longer be chosen.
    if (!selectable && obj == objSELECTED) drop_focus();
}

GuiObject *GUI_Select1stSelectableObj(void) {
    for (GuiObject *o = objHEAD; o; o = o->next) {
        if (o->flags & OBJ_SELECTABLE) {
            GUI_SetSelected(o);
            return o;
        }
    }
    return nullptr;
}

GuiObject *GUI_GetNextSelectable(GuiObject *cur) {
    if (!objHEAD) return nullptr;
    if (GuiObject *row = within_scrollable(&cur, GUI_ScrollableGetNextSelectable)) return row;
    GuiObject *start = navigation_start(&cur);
    for (GuiObject *o = cur ? cur->next : start; o; o = o->next)
        if (focusable(o)) return entering(o, GUI_ScrollableGetNextSelectable);
    // Wraps round: from the last of A and B the second call starts at A. That call passes null, so
    // it cannot recurse again, and a list with nothing focusable gives null.
    return cur ? GUI_GetNextSelectable(nullptr) : nullptr;
}

GuiObject *GUI_GetPrevSelectable(GuiObject *cur) {
    if (!objHEAD) return nullptr;
    if (GuiObject *row = within_scrollable(&cur, GUI_ScrollableGetPrevSelectable)) return row;
    GuiObject *start = navigation_start(&cur);
    GuiObject *found = nullptr;
    // Keeps the last match before cur; with cur null it runs to the end and gives the last
    // focusable object.
    for (GuiObject *o = start; o && o != cur; o = o->next)
        if (focusable(o)) found = o;
    // Nothing before cur, so the last one after it is taken: from A in A, B, C this gives C.
    if (!found && cur) {
        for (GuiObject *o = cur->next; o; o = o->next)
            if (focusable(o)) found = o;
    }
    // With no other candidate the focus stays, or, for a scrollable just left at its top, goes to
    // its last row.
    if (!found) found = cur;
    return found ? entering(found, GUI_ScrollableGetPrevSelectable) : nullptr;
}

// There is one callback: a new one replaces the old, and null turns the notice off.
void GUI_SelectionNotify(GuiSelectCallback callback) { select_notify = callback; }

// ---- Buttons, inputs and touch -----------------------------------------------------------------

void GUI_HandleButtons(uint8_t enable) {
    if (enable)
        BUTTON_RegisterCallback(&navigation_hook, BUTTON_NAVIGATION, HANDLER_EVENTS, navigation_handler, nullptr);
    else
        BUTTON_UnregisterCallback(&navigation_hook);
}

// Switched on by GUI_CreateDialog and off when the dialog is removed.
void GUI_HandleModalButtons(uint8_t enable) {
    if (enable)
        BUTTON_RegisterCallback(&modal_hook, BUTTON_ALL, HANDLER_EVENTS, modal_handler, nullptr);
    else
        BUTTON_UnregisterCallback(&modal_hook);
}

void GUI_HandleInput(int source, int32_t value) {
    GuiObject *obj = objSELECTED;
    if (!obj || obj->type != TypeTextSelect) return;
    GuiTextSelect *ts = reinterpret_cast<GuiTextSelect *>(obj);
    // Only a focused text selector with an input callback reacts; the callback applies the value,
    // and the mark after it makes the result visible.
    if (!ts->input_cb) return;
    ts->input_cb(obj, source, value, ts->data);
    obj->flags |= OBJ_DIRTY;
}

bool GUI_PointInBox(const GuiBox *box, const GuiPoint *point) {
    // The near edge counts even at width 0, so that an object without a size can be pressed at its
    // corner. Otherwise x = 10 with width 5 takes 10 to 14.
    const bool in_x = point->x == box->x || (point->x >= box->x && point->x < box->x + box->width);
    const bool in_y = point->y == box->y || (point->y >= box->y && point->y < box->y + box->height);
    return in_x && in_y;
}

uint8_t _GUI_CheckTouch(const GuiPoint *point, uint8_t long_press, GuiObject *start) {
    // Without a start, a modal object limits the touch to itself and its followers.
    if (!start) start = GUI_IsModal();
    if (!start) start = objHEAD;
    return touch_list(start, point, long_press ? TOUCH_LONG_PRESS : TOUCH_PRESS);
}

uint8_t GUI_CheckTouch(const GuiPoint *point, uint8_t long_press) { return _GUI_CheckTouch(point, long_press, nullptr); }

void GUI_TouchRelease(void) {
    GuiObject *obj = objTOUCHED;
    if (!obj) return;
    // Forgotten first: the release may change the page, or press something else.
    objTOUCHED = nullptr;
    release(obj);
}

uint8_t GUI_SaneMetric(uint8_t value, uint8_t fallback, const char *what) {
    if (value) return value;
    for (const char *&note : fallback_notes) {
        // Compares pointers, not text, and keeps them, so what must stay valid, as a string
        // literal does. Each pointer is reported once; after eight different ones the fallback is
        // used without a message.
        if (note == what) break;
        if (!note) {
            note = what;
            fprintf(stderr, "gui: %s is 0 (a theme without metrics?); using %u\n", what, fallback);
            break;
        }
    }
    return fallback;
}
