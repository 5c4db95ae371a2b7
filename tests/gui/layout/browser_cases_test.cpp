// Every layout case against the boxes headless Chromium gave for the same tree
// (tests/tools/layout_browser.py wrote them).
#include "gui/testing/layout_case.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using gui::testing::round2;

const fs::path cases_dir = fs::path(SELVOR_FIXTURES_DIR) / "layout";

// A file that cannot be opened gives an empty string. For the expected boxes the JSON parse then
// throws, which fails the test.
std::string slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted because directory iteration has no specified order. The iteration is not recursive, so
// the files in "expected" are not taken for cases.
std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(cases_dir))
    if (e.is_regular_file() && e.path().extension() == ".json")
      names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BrowserCase : public ::testing::TestWithParam<std::string> {};

TEST_P(BrowserCase, BoxesMatchTheBrowser) {
  const std::string &name = GetParam();
  auto c = gui::testing::read_layout_case(slurp(cases_dir / (name + ".json")));
  ASSERT_TRUE(c) << c.error();
  auto expected = nlohmann::json::parse(slurp(cases_dir / "expected" / (name + ".json")));
  std::vector<gui::layout::Box> boxes = gui::testing::compute_boxes(**c);
  const auto &want = expected.at("boxes");
  // Boxes are paired by pre-order index, so the counts must agree before the loop indexes both
  // lists.
  ASSERT_EQ(boxes.size(), want.size());
  const char *fields[] = {"x", "y", "width", "height"};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const float got[] = {boxes[i].x, boxes[i].y, boxes[i].width, boxes[i].height};
    // The tolerance allows a difference of one hundredth, as between 33.33 and 33.34; the extra
    // 1e-9 absorbs the binary error in that difference.
    for (int f = 0; f < 4; ++f)
      EXPECT_NEAR(round2(got[f]), want[i][f].get<double>(), 0.01 + 1e-9)
          << "node " << i << " (pre-order) " << fields[f] << "; engine gave "
          << gui::testing::boxes_json(boxes);
  }
  // Browsers round scroll extents to whole px.
  if (expected.contains("scroll")) {
    // Each entry is [pre-order index, width, height], and preorder turns the index into the tree's
    // node id.
    for (const auto &s : expected["scroll"]) {
      gui::layout::NodeId id = (*c)->preorder.at(s[0].get<std::size_t>());
      gui::layout::Extent e = (*c)->tree.content_size(id);
      EXPECT_NEAR(e.width, s[1].get<double>(), 1.0) << "scroll width of node " << s[0];
      EXPECT_NEAR(e.height, s[2].get<double>(), 1.0) << "scroll height of node " << s[0];
    }
  }
}

// File stems become test names, so they must be unique and hold only characters that GoogleTest
// accepts there.
INSTANTIATE_TEST_SUITE_P(Layout, BrowserCase, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

} // namespace
