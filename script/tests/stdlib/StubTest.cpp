/*
 * Checks that ScriptStream returns null for a default-constructed script value.
 */
#include "StockUnits.h"
#include <gtest/gtest.h>
TEST(StockUnits, Placeholder) { EXPECT_EQ(pscript::ScriptStream(pscript::Value()), nullptr); }
