#include "discover_home.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::onboarding;
namespace fs = std::filesystem;

class InstalledTools : public discover_test::DiscoverHome {
protected:
  fs::path file(const fs::path &relative, bool executable = false) const {
    write(relative, "#!/bin/sh\n");
    fs::permissions(home() / relative, executable ? fs::perms::owner_all
                                                  : fs::perms::owner_read | fs::perms::owner_write);
    return home() / relative;
  }
  ToolSearchRoots roots() const {
    return {{home() / "bin1", home() / "bin2"},
            {home() / "opt"},
            {home() / "snap", home() / "flatpak"},
            {home() / "Downloads", home() / "applications"}};
  }
};

TEST_F(InstalledTools, FirstHitOfTheFourSearches) {
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()), std::nullopt);

  file("applications/yaak-notes.txt");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()), std::nullopt);
  const auto entry = file("applications/app.yaak.desktop.desktop");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()), "Found Yaak at " + entry.string());
  const auto image = file("Downloads/Yaak-2024.1.0.AppImage");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()), "Found Yaak at " + image.string());

  make_folder("flatpak/app.yaak.desktop");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()),
            "Found Yaak package at " + (home() / "flatpak/app.yaak.desktop").string());
  make_folder("snap/yaak");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()),
            "Found Yaak package at " + (home() / "snap/yaak").string());

  make_folder("opt/yaak");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()),
            "Found Yaak installation at " + (home() / "opt/yaak").string());

  file("bin1/yaak");
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()),
            "Found Yaak installation at " + (home() / "opt/yaak").string())
      << "a launcher that cannot run is no launcher";
  const auto launcher = file("bin2/yaak", true);
  EXPECT_EQ(search_tool_roots(yaak_tool(), roots()), "Found Yaak launcher at " + launcher.string());
}

TEST_F(InstalledTools, RootsFromTheEnvironment) {
  setenv("PATH", "/usr/bin::/bin", 1);
  auto found = tool_search_roots();
  ASSERT_GE(found.command_folders.size(), 3u);
  EXPECT_EQ(found.command_folders[0], "/usr/bin");
  EXPECT_EQ(found.command_folders[1], "/bin");
  EXPECT_EQ(found.command_folders[2], home() / ".local/bin");
  EXPECT_NE(std::find(found.application_folders.begin(), found.application_folders.end(), "/opt"),
            found.application_folders.end());
  unsetenv("HOME");
  found = tool_search_roots();
  for (const auto &folder : found.loose_file_folders)
    EXPECT_FALSE(folder.string().starts_with(home().string())) << folder;
}

} // namespace
