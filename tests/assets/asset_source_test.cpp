/*
 * Checks the lookup of built-in assets by path and their listing by prefix. Paths that come from a
 * listing are loaded again to check the icons' contents. The expected counts and positions are
 * tied to the asset table, so adding, removing or moving an entry means updating them together.
 */
#include "app/asset_source.h"

#include "keymap/keymap_file.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using selvor::list_assets;
using selvor::load_asset;

TEST(AssetSource, LoadsExactPathsOnly) {
  auto send = load_asset("icons/send.svg");
  ASSERT_TRUE(send);
  EXPECT_NE(send->find("<svg"), std::string_view::npos);
  // Near misses of a real path: no extension, other case, a leading or doubled slash. The last two
  // name a font and a licence text, which this lookup does not serve.
  for (const char *path : {"icons/send", "Icons/send.svg", "/icons/send.svg", "icons//send.svg", "",
                           "fonts/Inter-Regular.otf", "icons/LICENSES/lucide-static.txt"})
    EXPECT_FALSE(load_asset(path)) << path;
  // Two icons may share a file name in different folders, and each path must give its own drawing.
  EXPECT_NE(*load_asset("icons/stock/folder.svg"), *load_asset("icons/folder.svg"));
  EXPECT_EQ(load_asset("keymaps/default-windows.json"),
            selvor::embedded_keymap_text("keymaps/default-windows.json"));
}

TEST(AssetSource, ListsByPrefixInTableOrder) {
  const auto all = list_assets("");
  // The total is the 120 icons plus the 9 keymaps counted below.
  ASSERT_EQ(all.size(), 129u);
  EXPECT_EQ(all.front(), "icons/stock/arrow_left.svg");
  EXPECT_EQ(all[59], "icons/stock/folder_open.svg");
  EXPECT_EQ(all[60], "icons/sliders.svg");
  EXPECT_EQ(all[114], "icons/mascot.svg");
  EXPECT_EQ(all[118], "icons/stock/diff_split.svg");
  // A set drops repeats, so an equal size shows that no path is listed twice.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 129u);

  // The order is the table's and not alphabetical: linux and macos alternate for each keymap after
  // the defaults.
  EXPECT_EQ(list_assets("keymaps/"),
            (std::vector<std::string>{"keymaps/default-linux.json", "keymaps/default-macos.json",
                                      "keymaps/default-windows.json", "keymaps/linux/postman.json",
                                      "keymaps/macos/postman.json", "keymaps/linux/yaak.json",
                                      "keymaps/macos/yaak.json", "keymaps/linux/bruno.json",
                                      "keymaps/macos/bruno.json"}));
  const auto stock = list_assets("icons/stock/");
  ASSERT_EQ(stock.size(), 64u);
  // Places 0 to 59 agree with the full list, where stock icons come first. The 61st stock icon
  // stands later in the table, after "icons/sliders.svg", so the filter must go on past the first
  // block.
  EXPECT_EQ(stock[59], "icons/stock/folder_open.svg");
  EXPECT_EQ(stock[60], "icons/stock/chevron_down_up.svg");
  EXPECT_EQ(list_assets("keymaps/linux/").size(), 3u);
  // The prefix reaches into subfolders: these 120 include the 64 under "icons/stock/".
  EXPECT_EQ(list_assets("icons/").size(), 120u);
  EXPECT_TRUE(list_assets("nothing/").empty());
}

TEST(AssetSource, EveryIconIsAnSvgDocument) {
  for (const std::string &path : list_assets("icons/")) {
    auto bytes = load_asset(path);
    ASSERT_TRUE(bytes) << path;
    EXPECT_NE(bytes->find("<svg"), std::string_view::npos) << path;
    EXPECT_NE(bytes->find("viewBox=\"0 0 "), std::string_view::npos) << path;
    EXPECT_NE(bytes->find("</svg>"), std::string_view::npos) << path;
  }
}

} // namespace
