// What the sidebar's rows and the tabs show of a text too long for them, in the real window
// (`window run` under Xvfb): a cut label, name or tab label whole under the pointer, two
// favourites told apart by the hover card, and method badges on one line in compact rows.
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A DELETE request with a name and an endpoint too long for the sidebar beside the two of the
// window checks; two favourites whose paths differ only past the cut.
TEST(RowTextsWindow, CutTextsShowWholeAndBadgesStayOnOneLine) {
  support::TempDir dir;
  const fs::path collection = selvor::testing::committed_window_checks(
      dir.path() / "collection",
      {{"refund.yml", "info:\n  name: Create a refund for a captured card payment\n  type: http\n"
                      "  seq: 3\n\nhttp:\n  method: DELETE\n  url: "
                      "\"http://127.0.0.1:9/payments/refund-for-a-captured-card-payment\"\n"}});
  ASSERT_FALSE(collection.empty());
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/sidebar_row_texts.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "sidebar_row_texts");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
