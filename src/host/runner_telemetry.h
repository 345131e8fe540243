// The runner's telemetry commands: a value set as if a receiver had sent it, and every value of
// the model's family printed.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

// Whether name is the short name of a telemetry value in any of the three families (the check of a
// script before it runs; the model's family is known only once it runs).
bool RUNNER_IsTelemetryName(const std::string &name);
// Sets the value of the model's family named name (without regard to case) to value, in the units
// the protocols store, and marks it received now. Returns an empty string, or what is wrong (a
// name the family does not have, a value outside the value's range), changing nothing.
std::string RUNNER_SetTelemetry(const std::string &name, int64_t value);
// Every value of the model's family, one a line: short name, stored value, "fresh" or "-", text.
void RUNNER_PrintTelemetry(FILE *out);
