/*
 * Draws a value as a filled bar or as a marker on a trim scale. GUI_DrawBarGraph outlines the box,
 * asks the callback for the value, clamps it to min..max and hands it to draw_bar or draw_trim by
 * kind. Both repaint the interior as well as the ink, so a redraw needs no memory of the previous
 * value.
 */
#include "gui/bargraph.h"

#include "config/display.h"
#include "gfx/lcd_gfx.h"

namespace {
// The marker or tick position 0..span-1 of value on the scale min..max.
int scale_position(int32_t value, int min, int max, int span) {
    if (max <= min || span <= 0) return 0;
    // The product is 64-bit because a wide scale times a long span can exceed 32 bits. With min
    // -100, max 100, span 49 and value 50 this gives 48 * 150 / 200 = 36.
    return static_cast<int>(static_cast<int64_t>(span - 1) * (value - min) / (max - min));
}

void fill(int x, int y, int w, int h, uint16_t color) {
    if (w > 0 && h > 0) LCD_FillRect(GUI_Coord(x), GUI_Coord(y), GUI_Coord(w), GUI_Coord(h), color);
}

void draw_bar(const GuiBarGraph &g, int32_t value) {
    const GuiBox &b = g.header.box;
    const int ix = b.x + 1, iy = b.y + 1;
    const int iw = b.width > 2 ? b.width - 2 : 0, ih = b.height > 2 ? b.height - 2 : 0;
    const bool vertical = g.kind == BAR_VERTICAL;
    const int span = vertical ? ih : iw;
    // Uses the whole span, not span - 1, so the maximum fills the interior and the minimum leaves
    // it empty: 25 on 0..100 with 40 pixels gives 10.
    const int length =
        g.max > g.min ? static_cast<int>(static_cast<int64_t>(value - g.min) * span / (g.max - g.min)) : 0;
    // The bar, then the part it leaves.
    int rx = ix, ry = iy, rw = iw, rh = ih;
    if (vertical) {
        fill(ix, iy + ih - length, iw, length, GUI_INK);
        rh = ih - length;
    } else {
        fill(ix, iy, length, ih, GUI_INK);
        rx = ix + length;
        rw = iw - length;
    }
    // A full bar leaves no remainder, and GUI_DrawBackground is called without the size check that
    // fill makes.
    if (rw <= 0 || rh <= 0) return;
    if (Display.flags & DISPLAY_BARGRAPH_TRANSPARENT)
        GUI_DrawBackground(rx, ry, rw, rh);
    else
        fill(rx, ry, rw, rh, Display.bargraph.bg_color);
}

// Trims: a marker on a scale. pos maps a value to the pixel offset along the scale.
struct TrimScale {
    const GuiBarGraph &g;
    bool vertical() const { return g.kind == TRIM_VERTICAL; }
    int length() const { return vertical() ? g.header.box.height : g.header.box.width; }
    int pos(int32_t value) const {
        const int p = scale_position(value, g.min, g.max, length());
        // Screen y grows downwards, so the vertical scale is mirrored like the inverted one:
        // offset 36 of length 49 becomes 12.
        return g.kind == TRIM_HORIZONTAL ? p : length() - 1 - p;
    }
    // Two 2-pixel ticks straddling the two long edges at offset p.
    void ticks(int p) const {
        const GuiBox &b = g.header.box;
        const uint16_t c = Display.trim.outline_color;
        if (vertical()) {
            LCD_DrawFastHLine(GUI_Coord(b.x - 1), GUI_Coord(b.y + p), 2, c);
            LCD_DrawFastHLine(GUI_Coord(b.x + b.width - 1), GUI_Coord(b.y + p), 2, c);
        } else {
            LCD_DrawFastVLine(GUI_Coord(b.x + p), GUI_Coord(b.y - 1), 2, c);
            LCD_DrawFastVLine(GUI_Coord(b.x + p), GUI_Coord(b.y + b.height - 1), 2, c);
        }
    }
};

void draw_trim(const GuiBarGraph &g, int32_t value) {
    const GuiBox &b = g.header.box;
    const TrimScale scale{g};
    GUI_DrawBackground(b.x + 1, b.y + 1, b.width > 2 ? b.width - 2 : 0, b.height > 2 ? b.height - 2 : 0);
    scale.ticks((scale.length() - 1) / 2);
    // A scale a little wider than +-100 % marks where +-100 lie.
    if (g.max > 100 && g.max < 201 && -g.min == g.max) {
        // On -125..125 with length 101, these land at offsets 90 and 10 (swapped when mirrored).
        scale.ticks(scale.pos(100));
        scale.ticks(scale.pos(-100));
    }
    const int p = scale.pos(value);
    const bool centre = value == (g.min + g.max) / 2;
    // The thicker centre marker starts one pixel earlier so that it stays centred on p.
    const int thick = centre ? 3 : 1, start = p - (centre ? 1 : 0);
    if (scale.vertical())
        fill(b.x, b.y + start, b.width, thick, GUI_INK);
    else
        fill(b.x + start, b.y, thick, b.height, GUI_INK);
}
}  // namespace

GuiObject *GUI_CreateBarGraph(GuiBarGraph *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t min,
                              int16_t max, uint8_t kind, GuiBarGraphCallback value_cb, const void *data) {
    *obj = GuiBarGraph{};
    obj->min = min;
    obj->max = max;
    obj->kind = kind;
    obj->value_cb = value_cb;
    obj->data = data;
    // Must follow the assignment that resets the whole struct, which would wipe the header.
    init_object(&obj->header, x, y, w, h, TypeBarGraph, 0);
    return &obj->header;
}

void GUI_DrawBarGraph(GuiObject *obj) {
    if (obj->type != TypeBarGraph) return;
    // The cast relies on header being the first member and on the type check above.
    const GuiBarGraph &g = *reinterpret_cast<GuiBarGraph *>(obj);
    const GuiBox &b = obj->box;
    const bool bar = g.kind == BAR_HORIZONTAL || g.kind == BAR_VERTICAL;
    const DisplayBargraph &colours = bar ? Display.bargraph : Display.trim;
    LCD_DrawRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), colours.outline_color);
    int32_t value = g.value_cb ? g.value_cb(g.data) : 0;
    // Clamping keeps bar lengths and marker offsets inside the box.
    if (value < g.min) value = g.min;
    if (value > g.max) value = g.max;
    // A kind beyond TRIM_VERTICAL gets only the outline.
    if (bar)
        draw_bar(g, value);
    else if (g.kind <= TRIM_VERTICAL)
        draw_trim(g, value);
}
