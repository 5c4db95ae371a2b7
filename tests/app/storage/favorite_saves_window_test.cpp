// A favourite opened in a tab and edited key by key in the real window: Ctrl+S, and a send,
// write the edit into the favourite's own file, and a restart lists the favourite as edited.
#include "support/peers.h"
#include "support/process.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The text of every favourite file under the data folder.
std::vector<std::string> favorite_files(const fs::path &data) {
  std::vector<std::string> out;
  // The error code makes a missing data folder give an empty list instead of an exception, so the
  // caller's count check reports it.
  std::error_code ec;
  for (const auto &e : fs::recursive_directory_iterator(data, ec))
    if (e.is_regular_file() && e.path().parent_path().filename() == "favorites")
      out.push_back(support::read_text_file(e.path()));
  return out;
}

TEST(FavoriteSavesWindow, CtrlSAndASendWriteTheEditIntoTheFavorite) {
  auto httpbin = support::HttpbinPeer::start();
  // One way of saving: `what` names it in a failure, and `save` holds the steps spliced in between
  // the edit and the restart.
  struct Road {
    const char *what;
    std::vector<std::string> save;
  };
  // Each road ends by waiting for a visible result, the status line or a 200 in the response pill,
  // so the restart is not asked for before that shows.
  const std::vector<Road> roads{
      {"Ctrl+S",
       {R"({"keys": "ctrl-s"})", R"({"wait_for": {"status": "Saved favorite: /anything/b"}})"}},
      {"a send",
       {R"({"click": "send-button"})",
        R"({"wait_for": {"element": "response-pill-status", "contains": "200"}})"}},
  };
  for (const Road &road : roads) {
    SCOPED_TRACE(road.what);
    support::TempDir dir;
    // The favourite is added while the URL is still `/anything`, then opened from the sidebar.
    // `end` puts the caret after the last character, so typing `/b` gives `/anything/b`.
    std::vector<std::string> steps{
        R"({"wait_for": {"element": "onboarding-finish"}})",
        R"({"click": "onboarding-finish"})",
        R"({"wait_for": {"element": "import-page"}})",
        R"({"click": "onboarding-finish"})",
        R"({"wait_for": {"element": "url-field"}})",
        R"({"click": "url-field"})",
        R"({"keys": "ctrl-a backspace"})",
        R"({"type": "${HTTPBIN}/anything"})",
        R"({"click": "request-collection-button"})",
        R"({"click": "collection-menu-favorites"})",
        R"({"wait_for": {"status": "Added to favorites: /anything"}})",
        R"({"click": "sidebar-tab-collections"})",
        R"({"wait_for": {"element": "__favorites__"}})",
        R"({"click": "__favorites__"})",
        R"({"wait_for": {"element": "sidebar", "contains": "/anything"}})",
        R"({"click": {"prefix": "favorite-item-label-"}})",
        R"({"click": "url-field"})",
        R"({"keys": "end"})",
        R"({"type": "/b"})",
    };
    steps.insert(steps.end(), road.save.begin(), road.save.end());
    // The favourite as first added reads `/anything`, which does not contain `/anything/b`, so an
    // edit lost over the restart fails this wait.
    steps.insert(steps.end(), {R"({"restart": {}})", R"({"wait_for": {"element": "url-field"}})",
                               R"({"name": "edited-favorite-listed", "wait_for": {"element": )"
                               R"("sidebar", "contains": "/anything/b"}})"});
    std::string json = "{\"size\": \"1280x800\", \"steps\": [\n";
    // JSON allows no comma after the last element, so the final step gets only a newline.
    for (std::size_t i = 0; i < steps.size(); ++i)
      json += steps[i] + (i + 1 < steps.size() ? ",\n" : "\n");
    json += "]}\n";
    const fs::path scenario = dir.path() / "favorite.json";
    support::write_text_file(scenario, json);
    auto r =
        selvor::testing::run_scenario(scenario, dir.path(), " --var HTTPBIN=" + httpbin->url(""));
    EXPECT_EQ(r.status, 0) << r.out;
    const auto files = favorite_files(dir.path() / "data");
    // A save that added a second favourite beside the first would give 2 here. Stopping on any
    // other count also keeps `files[0]` in range.
    ASSERT_EQ(files.size(), 1u);
    // The newline in the search ties the match to the end of a line, so a URL running on past `/b`
    // does not pass.
    EXPECT_NE(files[0].find("/anything/b\n"), std::string::npos) << files[0];
  }
}

} // namespace
