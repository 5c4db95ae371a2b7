// The real window at the sizes users run it, side panels open and closed, few and many tabs:
// the element bounds of `window elements` show that no control is drawn over a sibling, the
// URL field and Send stay usable and the tab just opened is in view.
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Element {
  std::string path, name, parent;
  float x = 0, y = 0, w = 0, h = 0;
  float right() const { return x + w; }
  float bottom() const { return y + h; }
};

struct Frame {
  int status = -1;
  std::string out;
  std::vector<Element> elements;
  std::optional<Element> find(const std::string &name) const {
    for (const auto &e : elements)
      if (e.name == name)
        return e;
    return std::nullopt;
  }
};

// One settled frame of the real window on an X server of its own, after the clicks.
Frame settled_frame(const std::string &size, const std::vector<std::string> &clicks) {
  support::TempDir dir;
  std::string cmd = "env -u QT_QPA_PLATFORM HOME=" + dir.path().string() +
                    " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s "
                    "'-screen 0 1920x1080x24' " +
                    std::string(SELVOR_BIN_DIR) +
                    "/selvor-probe window elements --onboarded --size " + size + " --data " +
                    (dir.path() / "data").string() + " --response " +
                    (fs::path(SELVOR_FIXTURES_DIR) / "responses/json.json").string();
  for (const auto &c : clicks)
    cmd += " --click " + c;
  auto out = dir.path() / "out.txt";
  cmd += " > " + out.string() + " 2>&1";
  Frame f;
  int raw = std::system(cmd.c_str());
  f.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  f.out = support::read_text_file(out);
  std::istringstream in(f.out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("{"))
      continue;
    auto j = nlohmann::json::parse(line);
    Element e;
    e.path = j["id_path"].get<std::string>();
    auto slash = e.path.rfind('/');
    e.name = slash == std::string::npos ? e.path : e.path.substr(slash + 1);
    e.parent = slash == std::string::npos ? "" : e.path.substr(0, slash);
    const auto &b = j["bounds"];
    e.x = b[0].get<float>();
    e.y = b[1].get<float>();
    e.w = b[2].get<float>();
    e.h = b[3].get<float>();
    f.elements.push_back(std::move(e));
  }
  return f;
}

// Drawn over their neighbours by design: highlights, edges and grips, scrollbars, the close
// button on its tab, the delete button on its history row and the copy button in the body's
// corner.
bool is_overlay(const std::string &name) {
  for (const char *part : {"hover", "highlight", "underline", "hairline", "resize", "divider-grab",
                           "scrollbar", "drop-target", "tab-close", "-pop", "history-item-delete",
                           "response-copy-body", "tabs-more"})
    if (name.find(part) != std::string::npos)
      return true;
  return false;
}

// Pairs of siblings that share more than a pixel each way.
std::vector<std::string> overlapping_siblings(const Frame &f) {
  std::map<std::string, std::vector<const Element *>> by_parent;
  for (const auto &e : f.elements)
    if (e.w > 0 && e.h > 0 && !is_overlay(e.name))
      by_parent[e.parent].push_back(&e);
  std::vector<std::string> found;
  for (const auto &[parent, kids] : by_parent)
    for (std::size_t i = 0; i < kids.size(); ++i)
      for (std::size_t k = i + 1; k < kids.size(); ++k) {
        const Element &a = *kids[i], &b = *kids[k];
        float across = std::min(a.right(), b.right()) - std::max(a.x, b.x);
        float down = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
        if (across > 1 && down > 1)
          found.push_back(a.name + " over " + b.name + " in " + parent);
      }
  return found;
}

struct FitCase {
  std::string size;
  std::string panel; // the status bar toggle pressed first, empty for none
  int tabs;
};

std::string describe(const FitCase &c) {
  return c.size + (c.panel.empty() ? " no panel" : " " + c.panel) + ", " + std::to_string(c.tabs) +
         " tabs";
}

// A small image in the Visualizer is shown at its own size (64 x 40), whole, not scaled up to
// the panel and cut at its bottom.
TEST(WindowFit, TheVisualizerShowsASmallImageAtItsSize) {
  support::TempDir dir;
  std::string cmd = "env -u QT_QPA_PLATFORM HOME=" + dir.path().string() +
                    " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s "
                    "'-screen 0 1920x1080x24' " +
                    std::string(SELVOR_BIN_DIR) +
                    "/selvor-probe window elements --onboarded --size 1040x720 --data " +
                    (dir.path() / "data").string() + " --response " +
                    (fs::path(SELVOR_FIXTURES_DIR) / "responses/png.json").string() +
                    " --click response-tab-visualizer > " + (dir.path() / "out.txt").string() +
                    " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string out = support::read_text_file(dir.path() / "out.txt");
  std::optional<nlohmann::json> picture, panel;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.contains("id_path"))
      continue;
    const std::string path = j["id_path"];
    if (path.ends_with("/visualizer-picture"))
      picture = j;
    if (path.ends_with("/response-visualizer"))
      panel = j;
  }
  ASSERT_TRUE(picture && panel) << out;
  const auto b = (*picture)["bounds"], p = (*panel)["bounds"];
  EXPECT_EQ(b[2].get<float>(), 64.0f);
  EXPECT_EQ(b[3].get<float>(), 40.0f);
  EXPECT_LE(b[1].get<float>() + b[3].get<float>(), p[1].get<float>() + p[3].get<float>());
}

TEST(WindowFit, EveryControlFitsAtEverySizeWithAnyPanelAndTabCount) {
  std::vector<FitCase> cases;
  for (const char *size : {"800x600", "1040x720", "1920x1080"})
    for (const char *panel :
         {"", "env-manager-button", "code-panel-toggle-button", "sidebar-toggle-button"})
      for (int tabs : {2, 6, 20})
        cases.push_back({size, panel, tabs});

  // Three windows at a time: each has its own X server and data folder.
  std::vector<Frame> frames(cases.size());
  for (std::size_t start = 0; start < cases.size(); start += 3) {
    std::vector<std::future<Frame>> running;
    for (std::size_t i = start; i < std::min(start + 3, cases.size()); ++i)
      running.push_back(std::async(std::launch::async, [&c = cases[i]] {
        std::vector<std::string> clicks;
        if (!c.panel.empty())
          clicks.push_back(c.panel);
        // The window opens with one tab and the response's: the rest are added.
        for (int t = 2; t < c.tabs; ++t)
          clicks.emplace_back("request-tab-add-button");
        return settled_frame(c.size, clicks);
      }));
    for (std::size_t i = 0; i < running.size(); ++i)
      frames[start + i] = running[i].get();
  }

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const FitCase &c = cases[i];
    const Frame &f = frames[i];
    SCOPED_TRACE(describe(c));
    ASSERT_EQ(f.status, 0) << f.out;
    const float width = std::stof(c.size.substr(0, c.size.find('x')));

    EXPECT_EQ(overlapping_siblings(f), std::vector<std::string>{});

    auto url = f.find("url-field"), send = f.find("send-button");
    ASSERT_TRUE(url && send);
    EXPECT_GE(url->w, 60) << "the URL field is too narrow to read";
    EXPECT_LE(url->right(), send->x);
    EXPECT_GE(send->w, 30);
    EXPECT_LE(send->right(), width);

    // The response's tabs keep room beside its status: the first one is readable.
    auto response_tabs = f.find("response-tabs-scroll"), body_tab = f.find("response-tab-body");
    ASSERT_TRUE(response_tabs && body_tab);
    EXPECT_GE(response_tabs->right(), body_tab->right());

    // The tab opened last is the active one, in the strip's view.
    auto strip = f.find("titlebar-tabs-scroll");
    auto active = f.find("request-tab-" + std::to_string(c.tabs));
    ASSERT_TRUE(strip && active);
    EXPECT_GE(active->x, strip->x - 1);
    EXPECT_LE(active->right(), strip->right() + 1);

    // The workspace name keeps its room however many tabs are open.
    auto workspace = f.find("titlebar-workspace");
    ASSERT_TRUE(workspace);
    EXPECT_GT(workspace->w, 40);
  }
}

} // namespace
