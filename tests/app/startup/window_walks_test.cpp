// What a new user meets in the real window, one walk a scenario: the small collection of the
// window checks is a git copy, so a walk that saves shows exactly which files changed.
#include "domain/themes/contrast.h"
#include "support/peers.h"
#include "support/png_pixels.h"
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace selvor::testing {
namespace {

namespace fs = std::filesystem;

struct Walk {
  const char *scenario;
  const char *why;
};

void git(const fs::path &folder, const std::string &args) {
  const std::string cmd = "git -C '" + folder.string() +
                          "' -c user.name=t -c user.email=t@example.com " + args + " 2>&1";
  auto [status, out] = support::run_command(cmd);
  ASSERT_EQ(status, 0) << cmd << "\n" << out;
}

class WindowWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(WindowWalk, Passes) {
  const Walk &walk = GetParam();
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  git(collection, "init -q");
  git(collection, "add -A");
  git(collection, "commit -q -m fixture");
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / walk.scenario, dir.path(),
                        " --var COLLECTION=" + collection.string() +
                            " --var HTTPBIN=" + support::HttpbinPeer::shared().url("") +
                            " --var FIXTURES=" + std::string(SELVOR_FIXTURES_DIR));
  ASSERT_EQ(r.status, 0) << walk.why << "\n" << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

const Walk walks[] = {
    {"timeout_unit.json", "the Timeout field names its unit; 5 seconds is saved as 5000 ms"},
    {"history_rows_query.json", "history rows of one path read apart by their query"},
    {"oauth2_token_hint.json", "the OAuth 2.0 hint names the button beside it"},
    {"import_curl_file.json", "a file of curl commands says that curl comes in by paste"},
    {"import_one_summary.json", "two operations of one summary keep it as their name"},
    {"runner_failures_average.json", "failures to connect give no average response time"},
    {"ctrl_enter_request_page.json", "Ctrl+Enter sends from any field of the request page"},
};

// In One Light the sidebar search's placeholder read at 3.3:1 (#898A8C on #FAFAFA): its darkest
// pixel, a glyph's stem, reads at 4.5:1 against the field's face as the screen shows them.
TEST(WindowWalkColours, OneLightsPlaceholderReadsOnItsField) {
  support::TempDir dir;
  auto r = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios/one_light_placeholders.json",
                        dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto shot = support::read_png(dir.path() / "shots" / "12-placeholders.png");
  ASSERT_TRUE(shot);
  const auto colour = [](support::PngPixels::Rgb p) {
    return ThemeRgba{p.r / 255.f, p.g / 255.f, p.b / 255.f, 1};
  };
  // "Search requests...", inside the field at 1040x720.
  ThemeRgba darkest{1, 1, 1, 1}, face{0, 0, 0, 1};
  float dark = 2, light = -1;
  for (int y = 86; y < 102; ++y)
    for (int x = 20; x < 130; ++x) {
      const auto p = shot->at(x, y);
      const float sum = static_cast<float>(p.r + p.g + p.b);
      if (sum < dark * 765) {
        dark = sum / 765;
        darkest = colour(p);
      }
      if (sum > light * 765) {
        light = sum / 765;
        face = colour(p);
      }
    }
  EXPECT_GE(contrast_ratio(darkest, face), 4.5f)
      << theme_rgba_text(darkest) << " on " << theme_rgba_text(face);
}

INSTANTIATE_TEST_SUITE_P(Walks, WindowWalk, ::testing::ValuesIn(walks), [](const auto &info) {
  std::string name = info.param.scenario;
  name = name.substr(0, name.find('.'));
  std::string out;
  for (char c : name)
    if (c != '_')
      out += c;
  return out;
});

} // namespace
} // namespace selvor::testing
