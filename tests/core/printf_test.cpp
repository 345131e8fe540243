#include <gtest/gtest.h>
#include "core/printf.h"
TEST(Printf, Smoke) { char b[8]; tfp_snprintf(b, 8, "%d", 5); EXPECT_STREQ(b, "5"); }
