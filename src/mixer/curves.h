// Curves: the shaping every mixer line applies to its source value.
#pragma once

#include <stdint.h>

#include "config/model.h"

int32_t CURVE_Evaluate(int32_t value, const Curve *curve);
unsigned CURVE_NumPoints(const Curve *curve);
// Display name, formatted into buf for the expo curve (buf holds at least CURVE_NAME_SIZE bytes).
const char *CURVE_GetName(char *buf, const Curve *curve);
// The word the model file uses for a curve type; null for an unknown type.
const char *CURVE_Keyword(unsigned type);

constexpr int CURVE_NAME_SIZE = 24;
