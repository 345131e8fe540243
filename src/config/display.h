// The display theme (media/config.ini): fonts, colours and frame styles of every label kind, the
// colours of the other widgets and the page metrics.
#pragma once

#include <stdint.h>

#include "gui/gui.h"

// Label kinds, the index into Display.label; config.ini names them in its "font-KIND" sections.
enum LabelKind : uint8_t {
    LABEL_DEFAULT,
    LABEL_MODELNAME,
    LABEL_TITLE,
    LABEL_BIGBOX,
    LABEL_SMALLBOX,
    LABEL_BATTERY,
    LABEL_BATT_ALARM,
    LABEL_TINY,
    LABEL_MICRO,
    LABEL_BOLD,
    LABEL_NARROW,
    LABEL_SMALL,
    LABEL_BIGBOXNEG,
    LABEL_SMALLBOXNEG,
    LABEL_DIALOGTITLE,
    LABEL_DIALOGBODY,
    LABEL_NORMALBOX,
    LABEL_NORMALBOXNEG,
    LABEL_SECTION,
    LABEL_TEXTSEL,
    LABEL_BUTTON,
    LABEL_KIND_COUNT,
};

struct DisplayKeyboard {
    uint16_t bg_color, fg_key1, bg_key1, fg_key2, bg_key2, fg_key3, bg_key3;
    uint8_t font;
};
struct DisplayListbox {
    uint8_t font;
    uint16_t bg_color, fg_color, bg_select, fg_select;
};
struct DisplayScrollbar {
    uint16_t bg_color, fg_color;
};
struct DisplayMetrics {
    uint8_t header_height, header_widget_height, line_height, line_space;
};
// Bar graphs, and trim bars in the same form.
struct DisplayBargraph {
    uint16_t bg_color, fg_color_pos, fg_color_neg, fg_color_zero, outline_color;
};
struct DisplayXYGraph {
    uint16_t bg_color, fg_color, grid_color, axis_color, point_color, outline_color;
};

enum : uint32_t {
    DISPLAY_BARGRAPH_TRANSPARENT = 1u << 0,
    DISPLAY_TRIM_TRANSPARENT = 1u << 1,
    DISPLAY_BATTERY_ICON = 1u << 7,
};

struct DisplayRecord {
    LabelDesc label[LABEL_KIND_COUNT];
    DisplayKeyboard keyboard;
    DisplayListbox listbox;
    DisplayScrollbar scrollbar;
    DisplayMetrics metrics;
    DisplayBargraph bargraph;
    DisplayXYGraph xygraph;
    DisplayBargraph trim;
    uint16_t select_color;  // stored only: each widget draws its own focus
    uint8_t select_width;
    uint32_t flags;
};
extern DisplayRecord Display;

// Resets the theme to its defaults (the default kind: font id 7, white text) and reads
// media/config.ini over them. Returns the parse result (-1 no file, 0 all read, else the first
// bad line).
int CONFIG_ReadDisplay(void);
