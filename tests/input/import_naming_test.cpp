/*
 * Checks that an empty list gives no text and that one entry gives a newline-ended line.
 */
#include "input/import_naming.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;

TEST(ImportNaming, AttentionLines) {
  EXPECT_EQ(attention_lines({}), "");
  EXPECT_EQ(attention_lines({{"Orders", "script kept as written"}}),
            "Orders \xE2\x80\x94 script kept as written\n");
}

} // namespace
