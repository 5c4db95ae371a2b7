#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

uint32_t be32(const unsigned char *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The demo opens a real window on an X server of its own and saves what it drew.
TEST(GuiDemo, RealWindowUnderXvfbSavesAScreenshot) {
  support::TempDir dir; // its own file, so that runs side by side never share one
  auto png = dir.path() / "gui-demo.png";
  // Leak checks are off for this child: the X and D-Bus client libraries keep allocations
  // to the end of the process.
  std::string cmd = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i "
                    "100-30000 -n 1) -s '-screen 0 1280x800x24' " +
                    std::string(SELVOR_BIN_DIR) + "/selvor-probe gui-demo --screenshot " +
                    png.string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(png, std::ios::binary);
  unsigned char head[24] = {};
  f.read(reinterpret_cast<char *>(head), sizeof head);
  ASSERT_EQ(std::string(reinterpret_cast<char *>(head) + 1, 3), "PNG");
  EXPECT_EQ(be32(head + 16), 1040u);
  EXPECT_EQ(be32(head + 20), 720u);
}

} // namespace
