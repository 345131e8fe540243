/*
 * Draws shapes by reducing them to two outlets: filled windows streamed to the pixel layer between
 * LCD_DrawStart and LCD_DrawStop, and single pixels placed by LCD_PlotPixel. Both cut to the
 * screen, so the shape routines may compute coordinates outside it. Circles and rounded corners
 * share one stepping routine, and rounded boxes join its arcs to straight edges or a filled
 * middle.
 */
#include "gfx/lcd_gfx.h"

#include "host/lcd.h"

namespace {
int absolute(int v) { return v < 0 ? -v : v; }

void swap(int &a, int &b) {
    const int t = a;
    a = b;
    b = t;
}

// Streams a filled window. The window is cut to the screen first: the pixel layer's auto-advance
// wraps at the window's right edge, so a window that starts left of the screen (a negative x is a
// large unsigned value) or ends beyond 16 bits would scatter its rows.
void fill_window(int x0, int y0, int x1, int y1, uint16_t color) {
    if (!LCD_ClipWindow(&x0, &y0, &x1, &y1)) return;
    LCD_DrawStart(static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
                  static_cast<uint16_t>(y1), DRAW_NWSE);
    // Both corners belong to the window, hence the + 1: columns 2 to 5 are 4 pixels wide. The
    // count must match the window, since the pixels carry no position.
    for (int n = (x1 - x0 + 1) * (y1 - y0 + 1); n > 0; n--) LCD_DrawPixel(color);
    LCD_DrawStop();
}

// Pixel i of a dashed line is ink when (i / space) is odd: a gap first, then a dash.
void dashed_line(int x, int y, int len, int space, bool vertical, uint16_t color) {
    if (len <= 0) return;
    // A spacing of 0 would divide by zero below, so it takes the solid path.
    if (space <= 0) {
        fill_window(x, y, vertical ? x : x + len - 1, vertical ? y + len - 1 : y, color);
        return;
    }
    int x0 = x, y0 = y, x1 = vertical ? x : x + len - 1, y1 = vertical ? y + len - 1 : y;
    if (!LCD_ClipWindow(&x0, &y0, &x1, &y1)) return;
    LCD_DrawStart(static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
                  static_cast<uint16_t>(y1), DRAW_NWSE);
    // Runs over the uncut length so that the dashes stay tied to the line's own start: with x = -3
    // and space 4, screen column 0 is i = 3, still in the gap, and ink starts at column 1.
    for (int i = 0; i < len; i++) {
        if ((i / space) & 1) LCD_PlotPixel(vertical ? x : x + i, vertical ? y + i : y, color);
    }
    LCD_DrawStop();
}

// Midpoint circle stepping shared by every circle routine: calls f(x, y) for each step after the
// axis points.
template <typename F>
void circle_steps(int r, F f) {
    // fv is negative while the midpoint between the two candidate rows lies inside the circle,
    // which keeps y; ddx and ddy are its running increments. For r = 3 the calls are (1, 3) and
    // (2, 2); for r = 0 there are none.
    int fv = 1 - r, ddx = 1, ddy = -2 * r, x = 0, y = r;
    while (x < y) {
        if (fv >= 0) {
            y--;
            ddy += 2;
            fv += ddy;
        }
        x++;
        ddx += 2;
        fv += ddx;
        f(x, y);
    }
}

void span(int xa, int xb, int y, uint16_t color) {
    if (xa > xb) swap(xa, xb);
    fill_window(xa, y, xb, y, color);
}
}  // namespace

void LCD_PlotPixel(int x, int y, uint16_t color) {
    if (x < 0 || y < 0 || x >= HOST_LCD_WIDTH || y >= HOST_LCD_HEIGHT) return;
    LCD_DrawPixelXY(static_cast<uint16_t>(x), static_cast<uint16_t>(y), color);
}

int LCD_ClipWindow(int *x0, int *y0, int *x1, int *y1) {
    if (*x0 < 0) *x0 = 0;
    if (*y0 < 0) *y0 = 0;
    if (*x1 > HOST_LCD_WIDTH - 1) *x1 = HOST_LCD_WIDTH - 1;
    if (*y1 > HOST_LCD_HEIGHT - 1) *y1 = HOST_LCD_HEIGHT - 1;
    return *x0 <= *x1 && *y0 <= *y1;
}

void LCD_DrawFastVLine(int16_t x, int16_t y, int16_t h, uint16_t color) {
    if (h > 0) fill_window(x, y, x, y + h - 1, color);
}

void LCD_DrawFastHLine(int16_t x, int16_t y, int16_t w, uint16_t color) {
    if (w > 0) fill_window(x, y, x + w - 1, y, color);
}

void LCD_FillRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color) {
    if (w > 0 && h > 0) fill_window(x, y, x + w - 1, y + h - 1, color);
}

void LCD_DrawDashedHLine(int16_t x, int16_t y, int16_t w, int16_t space, uint16_t color) {
    dashed_line(x, y, w, space, false, color);
}

void LCD_DrawDashedVLine(int16_t x, int16_t y, int16_t h, int16_t space, uint16_t color) {
    dashed_line(x, y, h, space, true, color);
}

// Steps along the longer axis, one pixel per step, and lets err decide when the other axis moves.
// From (0, 0) to (4, 2), err starts at 2 and y takes the values 0, 0, 1, 1, 2.
void LCD_DrawLine(int16_t x0_, int16_t y0_, int16_t x1_, int16_t y1_, uint16_t color) {
    int x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_;
    const bool steep = absolute(y1 - y0) > absolute(x1 - x0);
    // Steep lines trade x and y here and trade them back when plotting; otherwise a line would
    // have gaps where y moves more than one row per column.
    if (steep) {
        swap(x0, y0);
        swap(x1, y1);
    }
    if (x0 > x1) {
        swap(x0, x1);
        swap(y0, y1);
    }
    const int dx = x1 - x0, dy = absolute(y1 - y0), ystep = y0 < y1 ? 1 : -1;
    int err = dx / 2;
    for (int x = x0, y = y0; x <= x1; x++) {
        if (steep)
            LCD_PlotPixel(y, x, color);
        else
            LCD_PlotPixel(x, y, color);
        err -= dy;
        if (err < 0) {
            y += ystep;
            err += dx;
        }
    }
}

void LCD_DrawRect(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t color) {
    if (w <= 0 || h <= 0) return;
    LCD_DrawFastHLine(x, y, w, color);
    LCD_DrawFastHLine(x, static_cast<int16_t>(y + h - 1), w, color);
    LCD_DrawFastVLine(x, y, h, color);
    LCD_DrawFastVLine(static_cast<int16_t>(x + w - 1), y, h, color);
}

void LCD_DrawCircle(int16_t x0, int16_t y0, int16_t r, uint16_t color) {
    if (r < 0) return;
    // circle_steps begins after the axis points, so they are plotted here.
    LCD_PlotPixel(x0, y0 + r, color);
    LCD_PlotPixel(x0, y0 - r, color);
    LCD_PlotPixel(x0 + r, y0, color);
    LCD_PlotPixel(x0 - r, y0, color);
    circle_steps(r, [&](int x, int y) {
        LCD_PlotPixel(x0 + x, y0 + y, color);
        LCD_PlotPixel(x0 - x, y0 + y, color);
        LCD_PlotPixel(x0 + x, y0 - y, color);
        LCD_PlotPixel(x0 - x, y0 - y, color);
        LCD_PlotPixel(x0 + y, y0 + x, color);
        LCD_PlotPixel(x0 - y, y0 + x, color);
        LCD_PlotPixel(x0 + y, y0 - x, color);
        LCD_PlotPixel(x0 - y, y0 - x, color);
    });
}

// Each corner bit draws two arcs that meet at the diagonal. The axis points are left out; in a
// rounded box the straight edges cover them.
void drawCircleHelper(int16_t x0, int16_t y0, int16_t r, uint8_t corners, uint16_t color) {
    circle_steps(r, [&](int x, int y) {
        if (corners & CORNER_LOWER_RIGHT) {
            LCD_PlotPixel(x0 + x, y0 + y, color);
            LCD_PlotPixel(x0 + y, y0 + x, color);
        }
        if (corners & CORNER_UPPER_RIGHT) {
            LCD_PlotPixel(x0 + x, y0 - y, color);
            LCD_PlotPixel(x0 + y, y0 - x, color);
        }
        if (corners & CORNER_LOWER_LEFT) {
            LCD_PlotPixel(x0 - y, y0 + x, color);
            LCD_PlotPixel(x0 - x, y0 + y, color);
        }
        if (corners & CORNER_UPPER_LEFT) {
            LCD_PlotPixel(x0 - y, y0 - x, color);
            LCD_PlotPixel(x0 - x, y0 - y, color);
        }
    });
}

// Fills by vertical spans mirrored around row y0; delta lowers the bottom end of each, which
// stretches the half circle into the side of a rounded box. Column x0 itself is not filled, so the
// caller has to draw it.
void fillCircleHelper(int16_t x0, int16_t y0, int16_t r, uint8_t corners, int16_t delta, uint16_t color) {
    circle_steps(r, [&](int x, int y) {
        // Spans are computed in int: a span longer than 16 bits must not turn negative.
        if (corners & HALF_RIGHT) {
            fill_window(x0 + x, y0 - y, x0 + x, y0 + y + delta, color);
            fill_window(x0 + y, y0 - x, x0 + y, y0 + x + delta, color);
        }
        if (corners & HALF_LEFT) {
            fill_window(x0 - x, y0 - y, x0 - x, y0 + y + delta, color);
            fill_window(x0 - y, y0 - x, x0 - y, y0 + x + delta, color);
        }
    });
}

void LCD_FillCircle(int16_t x0, int16_t y0, int16_t r, uint16_t color) {
    if (r < 0) return;
    fill_window(x0, y0 - r, x0, y0 + r, color);
    fillCircleHelper(x0, y0, r, HALF_RIGHT | HALF_LEFT, 0, color);
}

// A radius beyond half the shorter side would put the corners outside the box: it is cut to that.
int16_t corner_radius(int16_t w, int16_t h, int16_t r) {
    const int16_t half = static_cast<int16_t>((w < h ? w : h) / 2);
    return r < half ? r : half;
}

void LCD_DrawRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color) {
    if (w <= 0 || h <= 0 || r < 0) return;
    r = corner_radius(w, h, r);
    // Centres of the arcs on the far sides: with x = 0, w = 20 and r = 4, right is 15 and the arc
    // reaches column 19, the last one.
    const int16_t right = static_cast<int16_t>(x + w - r - 1), bottom = static_cast<int16_t>(y + h - r - 1);
    LCD_DrawFastHLine(static_cast<int16_t>(x + r), y, static_cast<int16_t>(w - 2 * r), color);
    LCD_DrawFastHLine(static_cast<int16_t>(x + r), static_cast<int16_t>(y + h - 1), static_cast<int16_t>(w - 2 * r), color);
    LCD_DrawFastVLine(x, static_cast<int16_t>(y + r), static_cast<int16_t>(h - 2 * r), color);
    LCD_DrawFastVLine(static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + r), static_cast<int16_t>(h - 2 * r), color);
    drawCircleHelper(static_cast<int16_t>(x + r), static_cast<int16_t>(y + r), r, CORNER_UPPER_LEFT, color);
    drawCircleHelper(right, static_cast<int16_t>(y + r), r, CORNER_UPPER_RIGHT, color);
    drawCircleHelper(right, bottom, r, CORNER_LOWER_RIGHT, color);
    drawCircleHelper(static_cast<int16_t>(x + r), bottom, r, CORNER_LOWER_LEFT, color);
}

void LCD_FillRoundRect(int16_t x, int16_t y, int16_t w, int16_t h, int16_t r, uint16_t color) {
    if (w <= 0 || h <= 0 || r < 0) return;
    r = corner_radius(w, h, r);
    // Distance from the upper to the lower arc centres: h = 20 and r = 4 give 11, from row y + 4
    // to y + 15. With h = 2 * r it is -1, because the two halves then share no middle row.
    const int16_t delta = static_cast<int16_t>(h - 2 * r - 1);
    LCD_FillRect(static_cast<int16_t>(x + r), y, static_cast<int16_t>(w - 2 * r), h, color);
    fillCircleHelper(static_cast<int16_t>(x + w - r - 1), static_cast<int16_t>(y + r), r, HALF_RIGHT, delta, color);
    fillCircleHelper(static_cast<int16_t>(x + r), static_cast<int16_t>(y + r), r, HALF_LEFT, delta, color);
}

void LCD_DrawTriangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t color) {
    LCD_DrawLine(x0, y0, x1, y1, color);
    LCD_DrawLine(x1, y1, x2, y2, color);
    LCD_DrawLine(x2, y2, x0, y0, color);
}

// Filled by horizontal spans between the long edge (v0-v2) and the two short ones. Vertices are
// sorted as signed values so that a triangle reaching above the screen fills correctly.
void LCD_FillTriangle(int16_t x0_, int16_t y0_, int16_t x1_, int16_t y1_, int16_t x2_, int16_t y2_, uint16_t color) {
    int x0 = x0_, y0 = y0_, x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    // Three exchanges sort the vertices so that y0 <= y1 <= y2, which both loops and their
    // divisors rely on.
    if (y0 > y1) {
        swap(y0, y1);
        swap(x0, x1);
    }
    if (y1 > y2) {
        swap(y2, y1);
        swap(x2, x1);
    }
    if (y0 > y1) {
        swap(y0, y1);
        swap(x0, x1);
    }
    // All vertices on one row: handled apart, since y2 - y0 is a divisor below.
    if (y0 == y2) {
        const int lo = x0 < x1 ? (x0 < x2 ? x0 : x2) : (x1 < x2 ? x1 : x2);
        const int hi = x0 > x1 ? (x0 > x2 ? x0 : x2) : (x1 > x2 ? x1 : x2);
        span(lo, hi, y0, color);
        return;
    }
    // 64-bit accumulators: products of two 16-bit differences overflow 32 bits.
    int64_t sa = 0, sb = 0;
    // Row y1 goes to whichever loop can divide for it. With a flat bottom (y1 == y2) the first
    // loop takes it, as y2 - y1 is 0; otherwise the second does, so a flat top skips the first
    // loop and its divisor y1 - y0.
    const int last = (y1 == y2) ? y1 : y1 - 1;
    int y = y0;
    for (; y <= last; y++) {
        const int a = x0 + static_cast<int>(sa / (y2 - y0));
        const int b = x0 + static_cast<int>(sb / (y1 - y0));
        sa += x2 - x0;
        sb += x1 - x0;
        span(a, b, y, color);
    }
    // Sets the sums for the current row of the lower half. With (0, 0), (10, 5), (0, 10), row 4
    // spans 0 to 8, and row 5 starts here with sa = 0 and spans 0 to 10.
    sa = static_cast<int64_t>(x2 - x1) * (y - y1);
    sb = static_cast<int64_t>(x2 - x0) * (y - y0);
    for (; y <= y2; y++) {
        const int a = x1 + static_cast<int>(sa / (y2 - y1));
        const int b = x0 + static_cast<int>(sb / (y2 - y0));
        sa += x2 - x1;
        sb += x2 - x0;
        span(a, b, y, color);
    }
}
