#include "mixer/curves.h"

#include <stdlib.h>

#include "config/language.h"
#include "core/printf.h"

namespace {
constexpr int32_t FULL = 10000;

struct CurveInfo {
    const char *keyword;
    const char *name;
    bool translated;
};

constexpr CurveInfo curve_info[CURVE_LAST] = {
    {"none", _tr_noop("1-to-1"), true},
    {"fixed", _tr_noop("Fixed"), true},
    {"min/max", _tr_noop("Min/Max"), true},
    {"zero/max", _tr_noop("Zero/Max"), true},
    {"greater-than-0", "> 0", false},
    {"less-than-0", "< 0", false},
    {"absval", _tr_noop("ABSVAL"), true},
    {"expo", _tr_noop("EXPO %d"), true},  // a format: shown through _tr_format
    {"deadband", _tr_noop("Deadband"), true},
    {"3point", _tr_noop("3 Point"), true},
    {"5point", _tr_noop("5 Point"), true},
    {"7point", _tr_noop("7 Point"), true},
    {"9point", _tr_noop("9 Point"), true},
    {"11point", _tr_noop("11 Point"), true},
    {"13point", _tr_noop("13 Point"), true},
};

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The expo shape of one half, in unsigned arithmetic: k = 100 the cubic, 0 the straight line.
uint32_t expo_shape(uint32_t v, uint32_t k) {
    uint32_t t = v * v / FULL;
    t = t * v / FULL;
    return (k * t + (100 - k) * v + 50) / 100;
}

int32_t expo(int32_t x, const Curve *curve) {
    int32_t k = x < 0 ? curve->points[1] : curve->points[0];
    if (k == 0) return x;
    // Points past +-100 are out of use; held there, 100 - k cannot wrap the unsigned arithmetic.
    k = clamp(k, -100, 100);
    const uint32_t a = static_cast<uint32_t>(abs(x));
    const int32_t y = k > 0 ? static_cast<int32_t>(expo_shape(a, static_cast<uint32_t>(k)))
                            : FULL - static_cast<int32_t>(expo_shape(FULL - a, static_cast<uint32_t>(-k)));
    return x < 0 ? -y : y;
}

// A gain, not a value: 0 inside the band, rising to 10000 (unchanged) at full deflection.
int32_t deadband(int32_t x, const Curve *curve) {
    const int32_t k = static_cast<uint8_t>(x < 0 ? curve->points[1] : curve->points[0]);  // tenths of a percent
    if (k == 0) return FULL;
    const int32_t a = abs(x);
    if (a < k * 10) return 0;
    const int32_t y = ((a - FULL) * 1000 + (1000 - k) * FULL) / (1000 - k);
    return y * FULL / a;
}

// The point curves are instantiated per point count N, so that the spacing divisions are by
// constants. Points are s apart on the value scale and delta apart in percent.
template <int32_t N>
struct Spacing {
    static constexpr int32_t s = 2 * FULL / (N - 1);
    static constexpr int32_t delta = 200 / (N - 1);
    static constexpr int32_t last_x0 = (N - 2) * s - FULL;
};

// Segment i of the straight-line curves runs from x0 to x1, both cut to a multiple of 100.
template <int32_t N>
int32_t line_x1(int32_t i) {
    return ((i * Spacing<N>::s - FULL + Spacing<N>::s) / 100) * 100;
}

// Straight lines between the points, at whole-percent resolution. The first segment that holds x
// counts, so a boundary belongs to the lower segment; above the last segment's end (9900 with 7 or
// 13 points) the last point holds.
template <int32_t N>
int32_t lines(int32_t x, const int8_t *p) {
    // From a first guess, step to the first segment that holds x (segments are contiguous).
    int32_t i = (x + FULL) * (N - 1) / (2 * FULL);
    if (i > N - 2) i = N - 2;
    while (i > 0 && x <= line_x1<N>(i - 1)) i--;
    while (i < N - 2 && x > line_x1<N>(i)) i++;
    const int32_t x0 = i ? line_x1<N>(i - 1) : -FULL;
    const int32_t x1 = line_x1<N>(i);
    if (x > x1) return p[N - 1] * 100;
    return (p[i] + (p[i + 1] - p[i]) * (x - x0) / (x1 - x0)) * 100;
}

// Fritsch-Carlson limited tangent at point k, slope per point spacing in 1/1024.
template <int32_t N>
int32_t tangent(const int8_t *p, int32_t k) {
    auto slope = [p](int32_t a, int32_t b) { return ((p[b] - p[a]) * 1024) / Spacing<N>::delta; };
    if (k == 0) return slope(0, 1);
    if (k == N - 1) return slope(N - 2, N - 1);
    const int32_t d0 = slope(k - 1, k);
    const int32_t d1 = slope(k, k + 1);
    const int32_t m = (d0 + d1) / 2;
    if (d0 == 0 || d1 == 0 || (d0 > 0) != (d1 > 0)) return 0;
    if ((m * 1024) / d0 > 3072) return 3 * d0;
    if ((m * 1024) / d1 > 3072) return 3 * d1;
    return m;
}

// Monotone cubic Hermite spline through the points, in 1/1024 fixed point. Division by 1024
// truncates toward zero, as the integer division does.
template <int32_t N>
int32_t spline(int32_t x, const int8_t *p) {
    constexpr int32_t s = Spacing<N>::s;
    constexpr int32_t last_h = FULL - Spacing<N>::last_x0;  // the last segment reaches 10000
    // The segment that holds x, the lower one at a boundary.
    int32_t i = (x + FULL) * (N - 1) / (2 * FULL);
    if (i > N - 2) i = N - 2;
    while (i < N - 2 && x > i * s - FULL + s) i++;
    if (i > 0 && x == i * s - FULL) i--;
    const bool last = i == N - 2;
    const int32_t x0 = i * s - FULL;
    const int32_t h = last ? last_h : s;
    const int32_t y0 = p[i] * 100;
    const int32_t y1 = p[i + 1] * 100;
    const int32_t m0 = tangent<N>(p, i);
    const int32_t m1 = tangent<N>(p, i + 1);
    const int32_t t = last ? ((x - x0) * 1024) / last_h : ((x - x0) * 1024) / s;
    const int32_t t2 = (t * t) / 1024;
    const int32_t t3 = (t2 * t) / 1024;
    const int32_t h00 = 2 * t3 - 3 * t2 + 1024;
    const int32_t h10 = t3 - 2 * t2 + t;
    const int32_t h01 = 3 * t2 - 2 * t3;
    const int32_t h11 = t3 - t2;
    const int32_t y = y0 * h00 + ((m0 * h10) / 1024) * h + ((m1 * h11) / 1024) * h + y1 * h01;
    return y / 1024;
}

template <int32_t N>
int32_t point_curve(int32_t x, const Curve *curve) {
    return curve->smooth ? spline<N>(x, curve->points) : lines<N>(x, curve->points);
}

// Distance from c, scaled so that each end of the range gives 10000.
int32_t absval(int32_t x, int32_t c) {
    if (x < c) {
        const int32_t d = -c - FULL;
        return d >= 0 ? 0 : (x - c) * FULL / d;
    }
    const int32_t d = FULL - c;
    return d <= 0 ? 0 : (x - c) * FULL / d;
}
}  // namespace

int32_t CURVE_Evaluate(int32_t value, const Curve *curve) {
    const unsigned type = curve->type;
    if (type == CURVE_NONE) return value;
    const int32_t x = clamp(value, -FULL, FULL);
    const int32_t c = curve->points[0] * 100;
    switch (type) {
    case CURVE_FIXED:
        return FULL;
    case CURVE_MIN_MAX:
        return x < c ? -FULL : FULL;
    case CURVE_ZERO_MAX:
        return x < c ? 0 : FULL;
    case CURVE_GT_ZERO: {
        const int32_t d = FULL - c;
        return d <= 0 || x < c ? 0 : (x - c) * FULL / d;
    }
    case CURVE_LT_ZERO: {
        const int32_t d = -c - FULL;
        return d >= 0 || x > c ? 0 : (c - x) * FULL / d;
    }
    case CURVE_ABSVAL:
        return absval(x, c);
    case CURVE_EXPO:
        return expo(x, curve);
    case CURVE_DEADBAND:
        return deadband(x, curve);
    case CURVE_3POINT:
        return point_curve<3>(x, curve);
    case CURVE_5POINT:
        return point_curve<5>(x, curve);
    case CURVE_7POINT:
        return point_curve<7>(x, curve);
    case CURVE_9POINT:
        return point_curve<9>(x, curve);
    case CURVE_11POINT:
        return point_curve<11>(x, curve);
    case CURVE_13POINT:
        return point_curve<13>(x, curve);
    default:
        return x;  // no such type comes from a file; pass the value on as "1-to-1" does
    }
}

unsigned CURVE_NumPoints(const Curve *curve) {
    const unsigned type = curve->type;
    if (type <= CURVE_FIXED) return 0;
    if (type <= CURVE_ABSVAL) return 1;
    if (type <= CURVE_DEADBAND) return 2;
    if (type < CURVE_LAST) return 2 * type - 15;
    return 0;
}

const char *CURVE_GetName(char *buf, const Curve *curve) {
    const unsigned type = curve->type;
    if (type >= CURVE_LAST) return _tr("Unknown");
    const CurveInfo &info = curve_info[type];
    if (type == CURVE_EXPO) {
        tfp_snprintf(buf, CURVE_NAME_SIZE, _tr_format(info.name), curve->points[0]);
        return buf;
    }
    return info.translated ? _tr(info.name) : info.name;
}

const char *CURVE_Keyword(unsigned type) { return type < CURVE_LAST ? curve_info[type].keyword : nullptr; }
