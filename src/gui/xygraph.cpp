/*
 * Plots a callback's function over a fixed value range and reports touches as graph values. Axis
 * holds the conversions between values and pixels for both directions, and drawing and touch build
 * it afresh from the graph's limits and box, so no scale is stored. Layers are painted from back
 * to front: background, grid, axes, curve, points, outline. A touch goes the other way, from pixel
 * to value to the touch callback, and leads to a redraw only when that takes it.
 */
#include "gui/xygraph.h"

#include "config/display.h"
#include "gfx/lcd_gfx.h"

namespace {
// A point callback that never ends its list is stopped here.
constexpr int MAX_POINTS = 256;
constexpr int POINT_HALF = 2;  // points are 5 x 5

GuiXYGraph *as_graph(GuiObject *obj) {
    return obj && obj->type == TypeXYGraph ? reinterpret_cast<GuiXYGraph *>(obj) : nullptr;
}

int64_t clamp(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// One axis: the value range lo..hi over n pixels. The span counts both ends (hi + 1 - lo).
struct Axis {
    // 64 bits, because a span of up to 65536 times a pixel count can exceed 32 bits.
    int64_t lo, hi, n;
    // For -100..100 over 67 pixels the span is 201, so value_at moves by 3 per pixel: pixel 0 is
    // -100 and pixel 66 is 98.
    int64_t span() const { return hi + 1 - lo; }
    // Pixels from the start of the axis to value v: grid lines and points.
    int64_t offset(int64_t v) const { return span() > 0 ? (v - lo + 1) * n / span() : 0; }
    // Pixels from the start to zero: the axis line.
    int64_t zero() const { return n * -lo / (hi - lo); }
    // Strict on both sides, which also keeps hi - lo above zero for the division in zero(); axes()
    // checks this first.
    bool crosses_zero() const { return lo < 0 && 0 < hi; }
    // The value at pixel i: the curve's columns, touches.
    int32_t value_at(int64_t i) const { return static_cast<int32_t>(lo + (n > 0 ? span() * i / n : 0)); }
};

Axis x_axis(const GuiXYGraph &g) { return {g.min_x, g.max_x, g.header.box.width}; }
Axis y_axis(const GuiXYGraph &g) { return {g.min_y, g.max_y, g.header.box.height}; }

void vline(const GuiBox &b, int64_t dx, uint16_t color) {
    LCD_DrawFastVLine(GUI_Coord(static_cast<int>(b.x + dx)), GUI_Coord(b.y), GUI_Coord(b.height), color);
}
// dy counts up from the bottom edge: the line lies at y + h - dy.
void hline(const GuiBox &b, int64_t dy, uint16_t color) {
    LCD_DrawFastHLine(GUI_Coord(b.x), GUI_Coord(static_cast<int>(b.y + b.height - dy)), GUI_Coord(b.width), color);
}

void grid(const GuiXYGraph &g) {
    const GuiBox &b = g.header.box;
    const Axis ax = x_axis(g), ay = y_axis(g);
    const uint16_t color = Display.xygraph.grid_color;
    // Lines are counted from the lower limit, not from zero, and both limits stay without one. For
    // -100..100 with spacing 50 that leaves -50 and 50; zero is skipped because axes() draws
    // there. A spacing of 0 would never end the loop.
    if (g.grid_x)
        for (int64_t v = ax.lo + g.grid_x; v < ax.hi; v += g.grid_x)
            if (v) vline(b, ax.offset(v), color);
    if (g.grid_y)
        for (int64_t v = ay.lo + g.grid_y; v < ay.hi; v += g.grid_y)
            if (v) hline(b, ay.offset(v), color);
}

void axes(const GuiXYGraph &g) {
    const GuiBox &b = g.header.box;
    const Axis ax = x_axis(g), ay = y_axis(g);
    if (ax.crosses_zero()) vline(b, ax.zero(), Display.xygraph.axis_color);
    if (ay.crosses_zero()) hline(b, ay.zero(), Display.xygraph.axis_color);
}

void curve(const GuiXYGraph &g) {
    const GuiBox &b = g.header.box;
    const Axis ax = x_axis(g), ay = y_axis(g);
    const int64_t top = b.y, bottom = b.y + b.height - 1;
    int16_t last = 0;
    for (int i = 0; i < b.width; i++) {
        // One call per pixel column, so the callback runs as often as the box is wide.
        const int64_t vy = g.curve_cb(ax.value_at(i), g.data);
        // Counted up from the bottom row: in a range of 0..100 over 64 pixels, 50 rises 50 * 64 /
        // 101 = 31 rows.
        const int64_t rise = ay.span() > 0 ? (vy - ay.lo) * ay.n / ay.span() : 0;
        // A value beyond the range runs along the edge rather than over the neighbouring widgets.
        const int16_t row = GUI_Coord(static_cast<int>(clamp(bottom - rise, top, bottom)));
        // Joins this column to the one before, so steep parts show no gaps; the first column only
        // sets last.
        if (i) LCD_DrawLine(GUI_Coord(b.x + i - 1), last, GUI_Coord(b.x + i), row, Display.xygraph.fg_color);
        last = row;
    }
}

void points(const GuiXYGraph &g) {
    const GuiBox &b = g.header.box;
    const Axis ax = x_axis(g), ay = y_axis(g);
    int32_t px, py;
    // The limit of 256 keeps the index within 0..255, so it never wraps in the uint8_t.
    for (int i = 0; i < MAX_POINTS && g.point_cb(&px, &py, static_cast<uint8_t>(i), g.data); i++) {
        const int64_t sx = b.x + ax.offset(px), sy = b.y + b.height - ay.offset(py);
        // x1 and y1 are exclusive. In a box from 10 to 60 a point at 59 covers 57..62 and is cut
        // to 57..60, 3 pixels wide; one wholly outside collapses to nothing and is skipped.
        const int64_t x0 = clamp(sx - POINT_HALF, b.x, b.x + b.width), x1 = clamp(sx + POINT_HALF + 1, b.x, b.x + b.width);
        const int64_t y0 = clamp(sy - POINT_HALF, b.y, b.y + b.height), y1 = clamp(sy + POINT_HALF + 1, b.y, b.y + b.height);
        if (x1 > x0 && y1 > y0)
            LCD_FillRect(GUI_Coord(static_cast<int>(x0)), GUI_Coord(static_cast<int>(y0)),
                         GUI_Coord(static_cast<int>(x1 - x0)), GUI_Coord(static_cast<int>(y1 - y0)),
                         Display.xygraph.point_color);
    }
}
}  // namespace

GuiObject *GUI_CreateXYGraph(GuiXYGraph *obj, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int16_t min_x,
                             int16_t min_y, int16_t max_x, int16_t max_y, uint16_t grid_x, uint16_t grid_y,
                             GuiCurveCallback curve_cb, GuiPointCallback point_cb, GuiTouchCallback touch_cb,
                             const void *data) {
    *obj = GuiXYGraph{};
    obj->min_x = min_x;
    obj->min_y = min_y;
    obj->max_x = max_x;
    obj->max_y = max_y;
    obj->grid_x = grid_x;
    obj->grid_y = grid_y;
    obj->curve_cb = curve_cb;
    obj->point_cb = point_cb;
    obj->touch_cb = touch_cb;
    obj->data = data;
    init_object(&obj->header, x, y, w, h, TypeXYGraph, 0);
    return &obj->header;
}

void GUI_DrawXYGraph(GuiObject *obj) {
    const GuiXYGraph *g = as_graph(obj);
    if (!g) return;
    const GuiBox &b = obj->box;
    const DisplayXYGraph &c = Display.xygraph;
    LCD_FillRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), c.bg_color);
    grid(*g);
    axes(*g);
    if (g->curve_cb) curve(*g);
    if (g->point_cb) points(*g);
    // Comes last so that grid, curve and points cannot paint over the frame.
    if (c.outline_color != c.bg_color)
        LCD_DrawRect(GUI_Coord(b.x), GUI_Coord(b.y), GUI_Coord(b.width), GUI_Coord(b.height), c.outline_color);
}

uint8_t GUI_TouchXYGraph(GuiObject *obj, const GuiPoint *point, int8_t) {
    GuiXYGraph *g = as_graph(obj);
    if (!g || !g->touch_cb || !point) return 0;
    const GuiBox &b = obj->box;
    const Axis ax = x_axis(*g), ay = y_axis(*g);
    const int32_t vx = ax.value_at(static_cast<int64_t>(point->x) - b.x);
    // Screen rows count down and values count up, so the row is flipped: with y 10 and height 64,
    // row 73 is pixel 0 and row 10 is pixel 63.
    const int32_t vy = ay.value_at(static_cast<int64_t>(b.height) - 1 + b.y - point->y);
    if (!g->touch_cb(vx, vy, g->data)) return 0;
    _GUI_Redraw(obj);
    return 1;
}

// Reads the type at once, so obj must not be null, unlike in as_graph.
bool xygraph_touchable(const GuiObject *obj) {
    return obj->type == TypeXYGraph && reinterpret_cast<const GuiXYGraph *>(obj)->touch_cb;
}
