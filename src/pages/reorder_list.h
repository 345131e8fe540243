// The reorder list: a screen over a page for putting a list of items (channels, mixers) in a new
// order. Up and Dn move the selected entry, "Copy To" copies the entry the selector picks onto the
// selected one, "+" inserts a new entry after it and "-" deletes it (when a maximum is given),
// "Save" hands the new order back. Up and Down move the focus between the buttons, Left and Right
// the selection in the list (or step the copy selector while it has the focus), Exit leaves
// without saving.
#pragma once

#include <stdint.h>

// An entry inserted with "+".
constexpr uint8_t REORDER_NEW = 255;

// The text of an item: id is its 1-based number in the order the list was opened with, or
// REORDER_NEW. Prints into tempstring (or returns a text of its own).
typedef const char *(*ReorderTextCallback)(uint8_t id);
// The new order: entry i holds the id of the item now at place i; count entries. list is null
// when the pilot left without saving. The callback shows its page again.
typedef void (*ReorderDoneCallback)(const uint8_t *list, uint8_t count);

// list is the caller's, of at least max entries (count without a maximum), and must stay valid
// while the screen shows: it is filled with 1..count and edited in place. selected is the 0-based
// entry selected at first; max 0 offers no "+" and "-", else up to max entries.
void PAGE_ShowReorderList(uint8_t *list, uint8_t count, uint8_t selected, uint8_t max, ReorderTextCallback text_cb,
                          ReorderDoneCallback done_cb);
