/*
 * Exercises the path of a theme extension from packed archive to installed folder. Archives are
 * built with the system's tar and read back as bytes, to check which entries are taken and which
 * limits refuse the download. Installation is then run on in-memory theme files, through a first
 * install, failed and successful upgrades, and removal. The last tests cover text helpers and the
 * loading of the system archive library.
 */
#include "domain/archive/archive_library.h"
#include "domain/themes/extension_archive.h"
#include "domain/themes/extension_install.h"
#include "domain/themes/theme_list.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

// Builds a family whose themes carry no style. Doubled braces are literal ones to fmt, and the
// comma is left out while the list is still empty.
std::string bare_family(std::string_view name, std::initializer_list<std::string_view> themes) {
  std::string list;
  for (std::string_view t : themes)
    list += fmt::format(R"({}{{"name":"{}","appearance":"dark"}})", list.empty() ? "" : ",", t);
  return fmt::format(R"({{"name":"{}","themes":[{}]}})", name, list);
}

// A folder that GNU tar packs, in the order the entries are named.
struct Pack {
  support::TempDir dir;
  // Initialised from dir, so it must stay declared after it.
  fs::path root = dir.path() / "root";
  Pack() { fs::create_directories(root); }
  void put(const fs::path &rel, const std::string &text) {
    fs::create_directories((root / rel).parent_path());
    support::write_text_file(root / rel, text);
  }
  // The entries go into the shell command unquoted so that a space-separated list splits into
  // several arguments. The output lies beside root, not in it, so the archive can't pack itself.
  std::string tar(const std::string &entries, const std::string &flags = "") {
    const fs::path out = dir.path() / "out.tar.gz";
    const std::string cmd =
        "cd '" + root.string() + "' && tar " + flags + " -czf '" + out.string() + "' " + entries;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return support::read_text_file(out);
  }
};

std::vector<std::string> names(const std::vector<ExtensionThemeFile> &files) {
  std::vector<std::string> out;
  for (const auto &f : files)
    out.push_back(f.name);
  return out;
}

TEST(ExtensionArchive, TakesRegularThemeFilesOnly) {
  Pack p;
  p.put("themes/Dark.JSON", bare_family("D", {"Dark"}));
  p.put("themes/light.json", bare_family("L", {"Light"}));
  p.put("themes/sub/x.json", bare_family("S", {"Sub"}));
  p.put("other/x.json", bare_family("O", {"Other"}));
  p.put("themes/readme.md", "hi");
  fs::create_symlink("Dark.JSON", p.root / "themes" / "link.json");
  // tar stores a second name of the same file as a link entry. light.json is therefore packed
  // before hard.json; the other way round, light.json would be the link.
  fs::create_hard_link(p.root / "themes" / "light.json", p.root / "themes" / "hard.json");
  auto files = read_extension_archive(
      p.tar("themes/Dark.JSON ./themes/light.json themes/sub other themes/readme.md "
            "themes/link.json themes/hard.json"));
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(names(*files), (std::vector<std::string>{"Dark.JSON", "light.json"}));
  EXPECT_EQ((*files)[0].text, bare_family("D", {"Dark"}));

  // A path that climbs out ("../themes/x.json") is not a theme file.
  Pack up;
  up.put("themes/x.json", bare_family("X", {"X"}));
  // The transform turns "themes/x.json" into "../themes/x.json", and -P stops tar from stripping
  // that leading "../" again.
  auto climbed = read_extension_archive(up.tar("themes/x.json", "-P --transform='s,^,../,'"));
  ASSERT_TRUE(climbed) << climbed.error();
  EXPECT_TRUE(climbed->empty());
}

TEST(ExtensionArchive, BoundsAndRefusals) {
  Pack many;
  std::string list;
  for (int i = 0; i < 70; ++i) {
    const std::string n = fmt::format("themes/t{:02}.json", i);
    many.put(n, bare_family("F", {fmt::format("T{}", i)}));
    list += n + " ";
  }
  // Of t00 to t69 the first 64 in archive order are kept, so the last one is t63. The surplus is
  // dropped without an error.
  auto kept = read_extension_archive(many.tar(list));
  ASSERT_TRUE(kept) << kept.error();
  ASSERT_EQ(kept->size(), 64u);
  EXPECT_EQ(kept->back().name, "t63.json");

  Pack big;
  big.put("themes/big.json", std::string(5u << 20, ' '));
  EXPECT_EQ(read_extension_archive(big.tar("themes/big.json")).error().message,
            "themes/big.json is larger than 4 MiB");

  // A gigabyte of zeros inflates from a megabyte of gzip; it is refused before the themes.
  Pack bomb;
  {
    // Opening the stream creates the file, which resize_file needs to exist. It then grows to 1
    // GiB, four times the limit, without the zeros being written.
    std::ofstream zeros(bomb.root / "zeros");
    fs::resize_file(bomb.root / "zeros", 1ull << 30);
  }
  bomb.put("themes/t.json", bare_family("F", {"T"}));
  EXPECT_EQ(read_extension_archive(bomb.tar("zeros themes/t.json")).error().message,
            "the archive inflates to more than 256 MiB");

  EXPECT_EQ(read_extension_archive("plain text").error().message,
            "the download is not a gzip archive");
  // The bytes start like gzip, so this gets past the plain-text refusal above. The length 11 (4
  // header bytes and 7 letters) is given because the zero byte would otherwise end the string.
  EXPECT_FALSE(read_extension_archive(std::string("\x1f\x8b\x08\x00garbage", 11)));
}

TEST(ExtensionInstall, AFailedUpgradeLeavesTheInstalledFilesAsTheyWere) {
  support::TempDir dir;
  const fs::path themes = dir.path() / "themes";
  GalleryExtension record{"nord", "Nord", "1.0", {}, {}, {}, 0};
  auto installed = install_theme_extension(
      themes, record, {{"nord.json", bare_family("Nord", {"Nord Dark", "Nord Light"})}});
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, (std::vector<std::string>{"Nord Dark", "Nord Light"}));
  // The folder is named by the extension's id, while messages and the meta file use its display
  // name.
  const fs::path folder = themes / "vennic-extensions" / "nord";
  EXPECT_EQ(support::read_text_file(folder / "extension.meta"),
            "name=Nord\nversion=1.0\nthemes=Nord Dark\tNord Light\n");
  const std::string before = support::read_text_file(folder / "nord.json");

  record.version = "2.0";
  // An unreadable theme file and an empty file list are both refused, and neither may touch
  // version 1.0 on disk.
  auto bad = install_theme_extension(themes, record, {{"nord.json", "{"}});
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().message.starts_with("Nord has a theme file Selvor can't read: "));
  EXPECT_EQ(install_theme_extension(themes, record, {}).error().message,
            "Nord carries no theme files");
  EXPECT_EQ(support::read_text_file(folder / "nord.json"), before);
  EXPECT_NE(support::read_text_file(folder / "extension.meta").find("version=1.0"),
            std::string::npos);

  // JSON decodes the escape into a real tab. Tabs separate theme names in extension.meta, so the
  // name is written with a space instead.
  auto upgraded =
      install_theme_extension(themes, record, {{"other.json", bare_family("N", {"Only\\tOne"})}});
  ASSERT_TRUE(upgraded) << upgraded.error();
  EXPECT_FALSE(fs::exists(folder / "nord.json")) << "the upgrade replaces the whole folder";
  EXPECT_EQ(support::read_text_file(folder / "extension.meta"),
            "name=Nord\nversion=2.0\nthemes=Only One\n");
  // Only "nord" may remain: an upgrade must not leave a working or backup folder next to it.
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(themes / "vennic-extensions"))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"nord"});
  ASSERT_EQ(installed_extensions(themes).size(), 1u);
  EXPECT_EQ(installed_extensions(themes)[0].version, "2.0");

  // The id becomes a folder name, so one that would climb out of the folder is refused.
  record.id = "../x";
  EXPECT_EQ(install_theme_extension(themes, record, {{"a.json", bare_family("A", {"A"})}})
                .error()
                .message,
            "`../x` is not a valid extension id");
  EXPECT_TRUE(uninstall_theme_extension(themes, "nord"));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(uninstall_theme_extension(themes, "nord")) << "already gone counts as removed";
}

TEST(ExtensionText, UrlComponentsAndSingleLines) {
  EXPECT_EQ(encode_url_component("a b/c~\xc3\xa9"), "a%20b%2Fc~%C3%A9");
  EXPECT_EQ(encode_url_component(""), "");
  // Each control character becomes its own space, so CR LF gives two.
  EXPECT_EQ(single_line("a\r\nb\tc"), "a  b c");
}

// Every call the readers make is bound: a misspelt name would fail here, not in a user's import.
TEST(ArchiveLibrary, TheSystemLibraryBindsEveryCall) {
  auto library = archive_library();
  ASSERT_TRUE(library) << library.error().message;
  EXPECT_NE((*library)->read_new, nullptr);
  EXPECT_NE((*library)->entry_is_encrypted, nullptr);
  EXPECT_EQ(archive_library().value(), *library);
}

TEST(ArchiveLibrary, AMissingLibraryIsTheMessageOfWhatItIsFor) {
  auto library = load_archive_library("libselvor-no-such-archive.so.13");
  ASSERT_FALSE(library);
  EXPECT_NE(library.error().message.find(
                "The system library libselvor-no-such-archive.so.13 is needed to read archives"),
            std::string::npos)
      << library.error().message;
}

} // namespace
