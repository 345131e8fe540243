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
    {"none", "1-to-1", true},           {"fixed", "Fixed", true},         {"min/max", "Min/Max", true},
    {"zero/max", "Zero/Max", true},     {"greater-than-0", "> 0", false}, {"less-than-0", "< 0", false},
    {"absval", "ABSVAL", true},         {"expo", "EXPO %d", true},        {"deadband", "Deadband", true},
    {"3point", "3 Point", true},        {"5point", "5 Point", true},      {"7point", "7 Point", true},
    {"9point", "9 Point", true},        {"11point", "11 Point", true},    {"13point", "13 Point", true},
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

// Straight lines between the points, at whole-percent resolution.
int32_t lines(int32_t x, const int8_t *p, int32_t n) {
    const int32_t s = 2 * FULL / (n - 1);
    for (int32_t i = 0; i < n - 1; i++) {
        const int32_t x0 = ((i * s - FULL) / 100) * 100;
        const int32_t x1 = ((i * s - FULL + s) / 100) * 100;
        if (x0 <= x && x <= x1) return (p[i] + (p[i + 1] - p[i]) * (x - x0) / (x1 - x0)) * 100;
    }
    return p[n - 1] * 100;
}

// Fritsch-Carlson limited tangent at point k, slope per point spacing in 1/1024.
int32_t tangent(const int8_t *p, int32_t n, int32_t k) {
    const int32_t delta = 200 / (n - 1);
    auto slope = [&](int32_t a, int32_t b) { return ((p[b] - p[a]) * 1024) / delta; };
    if (k == 0) return slope(0, 1);
    if (k == n - 1) return slope(n - 2, n - 1);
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
int32_t spline(int32_t x, const int8_t *p, int32_t n) {
    const int32_t s = 2 * FULL / (n - 1);
    for (int32_t i = 0; i < n - 1; i++) {
        const int32_t x0 = i * s - FULL;
        const int32_t x1 = i == n - 2 ? FULL : x0 + s;
        if (x < x0 || x > x1) continue;
        const int32_t y0 = p[i] * 100;
        const int32_t y1 = p[i + 1] * 100;
        const int32_t m0 = tangent(p, n, i);
        const int32_t m1 = tangent(p, n, i + 1);
        const int32_t h = x1 - x0;
        const int32_t t = ((x - x0) * 1024) / h;
        const int32_t t2 = (t * t) / 1024;
        const int32_t t3 = (t2 * t) / 1024;
        const int32_t h00 = 2 * t3 - 3 * t2 + 1024;
        const int32_t h10 = t3 - 2 * t2 + t;
        const int32_t h01 = 3 * t2 - 2 * t3;
        const int32_t h11 = t3 - t2;
        const int32_t y = y0 * h00 + ((m0 * h10) / 1024) * h + ((m1 * h11) / 1024) * h + y1 * h01;
        return y / 1024;
    }
    return p[n - 1] * 100;  // not reached: the segments cover -10000..10000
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
    default:
        break;
    }
    if (type < CURVE_LAST) {
        const int32_t n = static_cast<int32_t>(CURVE_NumPoints(curve));
        return curve->smooth ? spline(x, curve->points, n) : lines(x, curve->points, n);
    }
    return x;  // no such type comes from a file; pass the value on as "1-to-1" does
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
        tfp_snprintf(buf, CURVE_NAME_SIZE, _tr(info.name), curve->points[0]);
        return buf;
    }
    return info.translated ? _tr(info.name) : info.name;
}

const char *CURVE_Keyword(unsigned type) { return type < CURVE_LAST ? curve_info[type].keyword : nullptr; }
