/*
 * Checks the transfer curves of the mixer, from the simple shapes to straight-line and smoothed
 * point curves, along with their names and point counts. Inputs and outputs count hundredths of a
 * percent, so 10000 is 100 %, while a curve's points are whole percents. The simple shapes are
 * compared with worked values; the point curves are also swept across the range and compared with
 * independent calculations kept here, one in integers and one in real numbers. Exact expectations
 * include the truncation of integer division, so a change of rounding or of the order of
 * operations shows up as a failure.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <initializer_list>
#include <string>

#include "config/language.h"
#include "mixer/curves.h"
#include "support/sim.h"

namespace {

// Points not listed stay 0. Each value is narrowed to int8_t, so -1 is stored as the byte 255,
// which the deadband test relies on. The list is not checked against the size of the points array,
// so it must not be longer.
Curve MakeCurve(uint8_t type, std::initializer_list<int> points, bool smooth = false) {
    Curve c = {};
    c.type = type & 0x7f;
    c.smooth = smooth;
    int i = 0;
    for (int p : points) c.points[i++] = static_cast<int8_t>(p);
    return c;
}

struct Case {
    const char *name;
    Curve curve;
    int32_t in;
    int32_t out;
};

// The message carries the case name and input, because a failure is reported at this one line
// whichever row caused it.
void ExpectCases(std::initializer_list<Case> cases) {
    for (const Case &c : cases) EXPECT_EQ(CURVE_Evaluate(c.in, &c.curve), c.out) << c.name << " at " << c.in;
}

TEST(Curves, SimpleShapes) {
    const Curve none = MakeCurve(CURVE_NONE, {});
    const Curve fixed = MakeCurve(CURVE_FIXED, {});
    // Both step shapes include their threshold: with the point at 0, input 0 already gives 10000,
    // and with the point at 50, 5000 gives 10000 while 4999 gives 0.
    const Curve minmax = MakeCurve(CURVE_MIN_MAX, {0});
    const Curve zeromax = MakeCurve(CURVE_ZERO_MAX, {50});
    ExpectCases({
        {"none is not clamped", none, 15000, 15000},
        {"none is not clamped", none, -15000, -15000},
        {"fixed", fixed, -15000, 10000},
        {"min/max", minmax, -1, -10000},
        {"min/max", minmax, 0, 10000},
        {"min/max clamps first", minmax, 15000, 10000},
        {"zero/max below the point", zeromax, 4999, 0},
        {"zero/max at the point", zeromax, 5000, 10000},
    });
}

TEST(Curves, HalfAndAbsoluteShapes) {
    const Curve gt0 = MakeCurve(CURVE_GT_ZERO, {0});
    // The part beyond the point is stretched to the full range: (7500 - 5000) * 10000 / (10000 -
    // 5000) = 5000.
    const Curve gt50 = MakeCurve(CURVE_GT_ZERO, {50});
    // With the point at the end of the range nothing is left to stretch and the divisor would be
    // 0, so the result has to be 0 for every input. The same holds for lt100 at the other end.
    const Curve gt100 = MakeCurve(CURVE_GT_ZERO, {100});
    const Curve lt0 = MakeCurve(CURVE_LT_ZERO, {0});
    const Curve lt100 = MakeCurve(CURVE_LT_ZERO, {-100});
    const Curve abs0 = MakeCurve(CURVE_ABSVAL, {0});
    // Each side is scaled by its own distance to the centre. At 0 that is 5000 * 10000 / 15000 =
    // 3333; at 7500 it is 2500 * 10000 / 5000 = 5000. Both ends therefore reach 10000.
    const Curve abs50 = MakeCurve(CURVE_ABSVAL, {50});
    ExpectCases({
        {"> 0", gt0, 5000, 5000},
        {"> 0 below", gt0, -5000, 0},
        {"> 0 clamped", gt0, 15000, 10000},
        {"> 0 from 50 %", gt50, 7500, 5000},
        {"> 0 from 100 % is 0 everywhere", gt100, 10000, 0},
        {"> 0 from 100 % is 0 everywhere", gt100, -10000, 0},
        {"< 0", lt0, -5000, -5000},
        {"< 0 above", lt0, 5000, 0},
        {"< 0 clamped", lt0, -15000, -10000},
        {"< 0 from -100 % is 0 everywhere", lt100, -10000, 0},
        {"absval", abs0, -5000, 5000},
        {"absval", abs0, 5000, 5000},
        {"absval below a raised centre", abs50, 0, 3333},
        {"absval above a raised centre", abs50, 7500, 5000},
        {"absval at the low end", abs50, -10000, 10000},
    });
}

TEST(Curves, Expo) {
    // The first point shapes inputs above 0 and the second those below. At 100 the curve is purely
    // cubic: half input gives 0.5^3 = 0.125, or 1250.
    const Curve up = MakeCurve(CURVE_EXPO, {100, 0});
    // A negative point turns the cubic round so that it is steep at the centre: 1 - (1 - 0.5)^3 =
    // 0.875, or 8750.
    const Curve down = MakeCurve(CURVE_EXPO, {-100, 0});
    const Curve negative_half = MakeCurve(CURVE_EXPO, {0, 100});
    // At 50 the cubic and the straight line are mixed equally: (1250 + 5000) / 2 = 3125.
    const Curve half = MakeCurve(CURVE_EXPO, {50, 50});
    const Curve out_of_use = MakeCurve(CURVE_EXPO, {127, -128});
    ExpectCases({
        {"cubic", up, 5000, 1250},
        {"steep centre", down, 5000, 8750},
        {"0 passes through", up, -5000, -5000},
        {"second point on the negative half", negative_half, -5000, -1250},
        {"second point leaves the positive half", negative_half, 5000, 5000},
        {"half way", half, 5000, 3125},
        {"half way, mirrored", half, -5000, -3125},
        {"ends stay at the ends", half, 10000, 10000},
        {"clamped input", half, -20000, -10000},
        // Points past 100 act as 100 rather than wrapping the unsigned arithmetic.
        {"point 127 as 100", out_of_use, 100, 0},
        {"point 127 as 100", out_of_use, 5000, 1250},
        {"point -128 as -100", out_of_use, -5000, -8750},
    });
}

TEST(Curves, DeadbandIsAGain) {
    // The points count tenths of a percent, so 100 is a band of 10 %, or 1000. The result is a
    // factor for the input, so it is never negative. At 5000 the wanted output is 4000 * 10000 /
    // 9000 = 4444, and 4444 * 10000 / 5000 = 8888 is the factor that yields it.
    const Curve ten = MakeCurve(CURVE_DEADBAND, {100, 100});
    // Input 0 with no band must give the full factor, although working it out as for other inputs
    // would divide by 0.
    const Curve off = MakeCurve(CURVE_DEADBAND, {0, 0});
    const Curve wide = MakeCurve(CURVE_DEADBAND, {-1, 0});  // read as 255: 25.5 %
    ExpectCases({
        {"inside the band", ten, 999, 0},
        {"inside the band", ten, -999, 0},
        {"band edge", ten, 1000, 0},
        {"half", ten, 5000, 8888},
        {"half, negative", ten, -5000, 8888},
        {"full", ten, 10000, 10000},
        {"no band", off, 0, 10000},
        {"no band", off, -7000, 10000},
        {"point read unsigned", wide, 2549, 0},
        {"point read unsigned", wide, 10000, 10000},
        {"other half without a band", wide, -10, 10000},
    });
}

TEST(Curves, StraightLines) {
    const Curve line = MakeCurve(CURVE_3POINT, {-100, 0, 100});
    // The value is cut to a whole percent before scaling: at 3333 it is 50 + 50 * 3333 / 10000 =
    // 66, so 6600 and not 6666.
    const Curve bent = MakeCurve(CURVE_3POINT, {0, 50, 100});
    // The last point is reached before the end of the range: no line continues past it.
    const Curve seven = MakeCurve(CURVE_7POINT, {0, 0, 0, 0, 0, 0, 50});
    // The segments are 20000 / 12 = 1666 wide. The last begins at 11 * 1666 - 10000 = 8326, cut to
    // 8300, and ends at 9992, cut to 9900. Input 9100 is 800 of 1600 along it, giving 25 %, or
    // 2500.
    const Curve thirteen = MakeCurve(CURVE_13POINT, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50});
    const Curve five = MakeCurve(CURVE_5POINT, {-100, -50, 0, 50, 100});
    ExpectCases({
        {"3 point line", line, 5000, 5000},
        {"3 point line", line, -10000, -10000},
        {"whole percent resolution", bent, 3333, 6600},
        {"whole percent resolution", line, 5050, 5000},
        {"7 point last segment", seven, 9899, 4900},  // segment 6600..9900
        {"7 point above the last segment", seven, 9950, 5000},
        {"13 point last segment ends at 9900", thirteen, 9900, 5000},
        {"13 point above 9900", thirteen, 9950, 5000},
        {"13 point above 9900", thirteen, 10000, 5000},
        {"13 point inside the last segment", thirteen, 8300 + 800, 2500},
        {"5 point", five, -2500, -2500},
        {"clamped input", five, 30000, 10000},
    });
}

// The straight-line rule as first stated: try the segments in order, the first that holds x wins.
int32_t SegmentByScan(const Curve &c, int n, int32_t x) {
    // Integer division leaves the segments slightly short: 3333 for seven points, so six of them
    // span 19998 and not 20000.
    const int32_t s = 20000 / (n - 1);
    for (int i = 0; i < n - 1; i++) {
        // Knots are cut toward zero to whole percents, so -6667 becomes -6600 and 9998 becomes
        // 9900. One segment's end is computed from the same sum as the next one's start, which
        // leaves no gap. On a shared knot both segments give that point's value, so the order of
        // trying them does not alter the result.
        const int32_t x0 = ((i * s - 10000) / 100) * 100, x1 = ((i * s - 10000 + s) / 100) * 100;
        // Multiplying before dividing keeps the fraction until the last step, where it is cut
        // toward zero; the other order would give 0 everywhere but at the segment's end.
        if (x0 <= x && x <= x1) return (c.points[i] + (c.points[i + 1] - c.points[i]) * (x - x0) / (x1 - x0)) * 100;
    }
    // Reached only for x above the last knot, for instance 9950 with seven points.
    return c.points[n - 1] * 100;
}

TEST(Curves, StraightLinesAgreeWithTheSegmentScanEverywhere) {
    // Stepping through the types relies on the point curves having consecutive values.
    for (uint8_t type = CURVE_3POINT; type <= CURVE_13POINT; type++) {
        // The zigzag makes a wrong choice of segment visible, and 127 and -128 test the widest
        // step a point can hold. Types with fewer points use just the front of the list.
        const Curve c = MakeCurve(type, {-100, 90, -80, 70, -60, 50, -40, 30, -20, 10, 0, 127, -128});
        const int n = static_cast<int>(CURVE_NumPoints(&c));
        for (int32_t x = -10000; x <= 10000; x++) {
            ASSERT_EQ(CURVE_Evaluate(x, &c), SegmentByScan(c, n, x)) << n << " points at " << x;
        }
    }
}

// A reference in real numbers: the same knots and limited tangents, a cubic Hermite segment
// between each pair of points.
double Reference(const Curve &c, int n, double x) {
    // Integer division on purpose: the knots must lie where the integer curve has them, such as
    // 3333 apart for seven points, or the comparison would measure shifted knots.
    const int s = 20000 / (n - 1);
    // Also a whole number, 33 for seven points and 16 for thirteen.
    const double delta = 200 / (n - 1);  // point spacing in percent, as the tangents count it
    auto p = [&](int i) { return static_cast<double>(c.points[i]); };
    auto slope = [&](int a, int b) { return (p(b) - p(a)) / delta; };
    // End points take the slope of their only segment; inner points take the mean of the two
    // neighbouring slopes, limited below so that the curve cannot swing past its points.
    auto tangent = [&](int k) {
        if (k == 0) return slope(0, 1);
        if (k == n - 1) return slope(n - 2, n - 1);
        const double d0 = slope(k - 1, k), d1 = slope(k, k + 1), m = (d0 + d1) / 2;
        // A flat neighbour or a change of direction makes the tangent level. The test must come
        // before the divisions by d0 and d1, which it keeps from being 0.
        if (d0 == 0 || d1 == 0 || (d0 > 0) != (d1 > 0)) return 0.0;
        // Three times the smaller slope is the limit. With slopes 2/33 and 196/33 the mean is 3.0,
        // which is 49.5 times the first, so the tangent becomes 6/33.
        if (m / d0 > 3) return 3 * d0;
        if (m / d1 > 3) return 3 * d1;
        return m;
    };
    int i = 0;
    while (i < n - 2 && x > i * s - 10000 + s) i++;
    // The last segment is stretched to 10000: with seven points it runs from 6665 and is 3335
    // long, where the others have 3333.
    const double x0 = i * s - 10000, x1 = i == n - 2 ? 10000 : x0 + s, h = x1 - x0;
    const double t = (x - x0) / h;
    // At t = 0 only h00 is 1 and at t = 1 only h01 is, so the curve meets both points whatever the
    // tangents. The points are scaled by 100 to match the output unit.
    const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
    const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
    return h00 * 100 * p(i) + h10 * h * tangent(i) + h01 * 100 * p(i + 1) + h11 * h * tangent(i + 1);
}

TEST(Curves, SplinePassesThroughItsPoints) {
    const Curve c = MakeCurve(CURVE_7POINT, {-80, -75, 10, 20, 90, 60, 100}, true);
    for (int i = 0; i < 7; i++) {
        // Six steps of 3333 end at 9998, so the last point has to be asked for at 10000 itself.
        const int32_t x = i == 6 ? 10000 : i * 3333 - 10000;
        EXPECT_EQ(CURVE_Evaluate(x, &c), c.points[i] * 100) << "point " << i;
    }
}

TEST(Curves, SplineFollowsTheRealNumberCurve) {
    const Curve curves[] = {
        MakeCurve(CURVE_3POINT, {-100, 0, 100}, true),
        MakeCurve(CURVE_5POINT, {-100, -90, 0, 90, 100}, true),
        MakeCurve(CURVE_7POINT, {-80, -75, 10, 20, 90, 60, 100}, true),
        MakeCurve(CURVE_13POINT, {0, 10, 40, 45, 45, 30, 0, -20, -100, -100, 20, 60, 100}, true),
    };
    for (const Curve &c : curves) {
        const int n = static_cast<int>(CURVE_NumPoints(&c));
        // A step of 37 does not divide the segment lengths, so the samples fall at different
        // places in each segment.
        for (int32_t x = -10000; x <= 10000; x += 37) {
            const int32_t got = CURVE_Evaluate(x, &c);
            // Steps of 1/1024 of a segment and whole tangents cost up to a quarter percent.
            EXPECT_NEAR(got, Reference(c, n, x), 25) << n << " points at " << x;
        }
    }
}

TEST(Curves, SplineOfRisingPointsRisesWithoutOvershoot) {
    // Steep in the middle, flat at the ends: unlimited tangents would overshoot here.
    const Curve c = MakeCurve(CURVE_7POINT, {-100, -100, -98, 98, 100, 100, 100}, true);
    // The truncated products jitter by a few tens of units; an overshoot would be a thousand.
    int32_t highest = -10000;
    for (int32_t x = -10000; x <= 10000; x += 10) {
        const int32_t y = CURVE_Evaluate(x, &c);
        // Comparing with the highest value so far, and not with the previous sample, also catches
        // a long decline made of small drops.
        ASSERT_GE(y, highest - 50) << "at " << x;
        ASSERT_LE(y, 10000) << "at " << x;
        ASSERT_GE(y, -10000) << "at " << x;
        if (y > highest) highest = y;
    }
    // A flat run between equal points stays flat.
    const Curve flat = MakeCurve(CURVE_3POINT, {0, 0, 100}, true);
    // The middle point has a flat segment on its left, so its tangent is level although the curve
    // rises on its right.
    for (int32_t x = -10000; x <= 0; x += 250) EXPECT_EQ(CURVE_Evaluate(x, &flat), 0) << "at " << x;
}

TEST(Curves, PointCountsAndNames) {
    struct Row {
        uint8_t type;
        unsigned points;
        const char *name;
    };
    const Row rows[] = {
        {CURVE_NONE, 0, "1-to-1"},     {CURVE_FIXED, 0, "Fixed"},       {CURVE_MIN_MAX, 1, "Min/Max"},
        {CURVE_ZERO_MAX, 1, "Zero/Max"}, {CURVE_GT_ZERO, 1, "> 0"},     {CURVE_LT_ZERO, 1, "< 0"},
        {CURVE_ABSVAL, 1, "ABSVAL"},   {CURVE_EXPO, 2, "EXPO -25"},     {CURVE_DEADBAND, 2, "Deadband"},
        {CURVE_3POINT, 3, "3 Point"},  {CURVE_9POINT, 9, "9 Point"},    {CURVE_13POINT, 13, "13 Point"},
        {CURVE_LAST, 0, "Unknown"},    {127, 0, "Unknown"},
    };
    for (const Row &r : rows) {
        // Only the expo curve prints its first point, hence "EXPO -25"; the other names must
        // ignore the value.
        const Curve c = MakeCurve(r.type, {-25});
        char buf[CURVE_NAME_SIZE];
        EXPECT_EQ(CURVE_NumPoints(&c), r.points) << r.name;
        EXPECT_STREQ(CURVE_GetName(buf, &c), r.name);
    }
    EXPECT_STREQ(CURVE_Keyword(CURVE_GT_ZERO), "greater-than-0");
    // An unknown type has no keyword at all, while CURVE_GetName still returns the printable
    // "Unknown".
    EXPECT_EQ(CURVE_Keyword(CURVE_LAST), nullptr);
}

// The expo curve's name is a format: a translation is used only when it takes the same number.
class TranslatedCurveNames : public orvane_test::CardTest {};

TEST_F(TranslatedCurveNames, ExpoTranslationMustTakeTheNumber) {
    const Curve c = MakeCurve(CURVE_EXPO, {-25});
    char buf[CURVE_NAME_SIZE];
    // The first line names the language; after it, a line starting with a colon holds the original
    // text and the next line its translation.
    card.write("language/lang1.txt", "Deutsch\n:EXPO %d\nExpo %d\n:Fixed\nFest\n");
    card.write("language/lang2.txt", "Kaputt\n:EXPO %d\nExpo %s\n");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(CURVE_GetName(buf, &c), "Expo -25");
    const Curve fixed = MakeCurve(CURVE_FIXED, {});
    EXPECT_STREQ(CURVE_GetName(buf, &fixed), "Fest");
    CONFIG_ReadLang(2);
    // The translation asks for %s where an integer is passed, so the built-in English text must be
    // used instead.
    EXPECT_STREQ(CURVE_GetName(buf, &c), "EXPO -25") << "a string for the number would read what was never given";
}

TEST(Curves, UnknownTypesPassTheClampedValue) {
    // Type 100 has no shape of its own, so the points are ignored. Unlike CURVE_NONE, the input is
    // still clamped.
    const Curve c = MakeCurve(100, {50, 50, 50});
    EXPECT_EQ(CURVE_Evaluate(-20000, &c), -10000);
    EXPECT_EQ(CURVE_Evaluate(1234, &c), 1234);
}

}  // namespace
