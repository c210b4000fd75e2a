#include "app/toolkit/number_reader.h"

#include <gtest/gtest.h>

TEST(placeholder, builds) { EXPECT_TRUE(tavrel::toolkit::IsNumericText("1")); }
