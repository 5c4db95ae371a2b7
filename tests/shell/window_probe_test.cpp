#include "support/png_pixels.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Run {
  int status = -1;
  std::string out;
};

// selvor's own start-up on an X server of its own. Leak checks are off for the child: the X
// and D-Bus client libraries keep allocations to the end of the process.
Run probe(const std::string &args, const std::filesystem::path &dir,
          const std::string &screen = "1920x1080x24") {
  auto out = dir / "out.txt";
  std::string cmd = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i "
                    "100-30000 -n 1) -s "
                    "'-screen 0 " +
                    screen + "' " + std::string(SELVOR_BIN_DIR) + "/selvor-probe window " + args +
                    " > " + out.string() + " 2>&1";
  Run r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream f(out);
  std::stringstream s;
  s << f.rdbuf();
  r.out = s.str();
  return r;
}

// The line of the element whose id path ends with `/id`.
std::string line_of(const std::string &out, const std::string &id) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.find("/" + id + "\"") != std::string::npos ||
        line.find("\"id_path\": \"" + id + "\"") != std::string::npos)
      return line;
  return {};
}

TEST(WindowProbe, ANewUserSeesTheTitleBarOfTheRealWindow) {
  support::TempDir dir;
  auto r = probe("elements --data " + (dir.path() / "data").string(), dir.path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(line_of(r.out, "window-backdrop").find("[0, 0, 1040, 720]"), std::string::npos)
      << r.out;
  std::string bar = line_of(r.out, "titlebar");
  EXPECT_NE(bar.find(", 32]"), std::string::npos) << bar;
  EXPECT_NE(line_of(r.out, "titlebar-brand").find("\"text\": \"Selvor\""), std::string::npos);
  EXPECT_NE(line_of(r.out, "titlebar-workspace").find("\"text\": \"Default\""), std::string::npos);
  for (auto id : {"request-tab-add-button", "minimize", "maximize", "close", "status-bar"})
    EXPECT_FALSE(line_of(r.out, id).empty()) << id;
}

TEST(WindowProbe, TheAddButtonOpensATabAndTheSettledWindowDrawsNothing) {
  support::TempDir dir;
  auto data = (dir.path() / "data").string();
  auto r = probe("elements --data " + data + " --click request-tab-add-button", dir.path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(line_of(r.out, "request-tab-2").empty()) << r.out;
  auto idle = probe("idle --seconds 1 --data " + data +
                        " --click titlebar-brand --click "
                        "titlebar-brand",
                    dir.path());
  ASSERT_EQ(idle.status, 0) << idle.out;
  EXPECT_NE(idle.out.find("{\"frames\": 0, \"cpu_ms\": "), std::string::npos) << idle.out;
}

TEST(WindowProbe, BadArgumentsExitTwo) {
  support::TempDir dir;
  EXPECT_EQ(probe("screenshot", dir.path()).status, 2);
  EXPECT_EQ(probe("elements --size 0x0", dir.path()).status, 2);
}

TEST(WindowProbe, ACollectionFolderOpensInTheSidebarFromACopy) {
  support::TempDir dir;
  auto fixture = std::string(SELVOR_SHARED_FIXTURES_DIR) + "/opencollection/usebruno__bruno";
  auto r = probe("elements --data " + (dir.path() / "data").string() + " --collection " + fixture,
                 dir.path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("bruno-yml-testbench"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("folder-header-"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Opened linked collection"), std::string::npos) << r.out;
  // The fixture itself is left as it was.
  EXPECT_FALSE(std::filesystem::exists(fixture + "/.selvor"));
}

// A window grown wider than the room right of it moves back onto the screen: a screenshot at
// 1280 px on a 1400 px screen shows its right edge (the status bar's end), not the black
// beyond the screen.
TEST(WindowProbe, AWindowGrownPastTheScreenEdgeMovesBackOntoIt) {
  support::TempDir dir;
  auto png = dir.path() / "shot.png";
  auto r = probe("screenshot --size 1280x800 --data " + (dir.path() / "data").string() + " " +
                     png.string(),
                 dir.path(), "1400x900x24");
  ASSERT_EQ(r.status, 0) << r.out;
  auto shot = support::read_png(png);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 1280);
  int black = 0;
  for (int y = 0; y < shot->height; ++y) {
    auto p = shot->at(shot->width - 1, y);
    black += p.r == 0 && p.g == 0 && p.b == 0;
  }
  EXPECT_EQ(black, 0) << "pixels never painted in the right-most column";
}

} // namespace
