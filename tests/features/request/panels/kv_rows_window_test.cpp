// The request's parameter and header rows in the real window (`window run` under Xvfb).
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

namespace {

// A 46-character header name typed key by key shows whole beside its empty value, in a wide
// window and at 1040 px; a short one beside it too.
TEST(KvRowsWindow, ALongHeaderNameShowsWholeBesideAnEmptyValue) {
  for (const char *size : {"", " --size 1040x720"}) {
    support::TempDir dir;
    auto r = selvor::testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) /
                                               "scenarios" / "header_name_width.json",
                                           dir.path(), size);
    ASSERT_EQ(r.status, 0) << size << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  }
}

} // namespace
