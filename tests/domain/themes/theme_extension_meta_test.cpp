/*
 * Checks the parsing of extension.meta texts and the reading of them from a list of folders. The
 * folder's name serves as the id, and also as the display name when the file gives none.
 */
#include "domain/themes/theme_extension_meta.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

TEST(ThemeExtensionMeta, ReadsEachLineByItsExactKey) {
  struct Case {
    const char *name;
    std::string text;
    ThemeExtensionMeta expected;
  };
  // The first case ends its list with a tab and gets no empty third name. In the last one,
  // "a\b.json" is skipped like the names with a slash, so a backslash counts as a separator on
  // every platform.
  const std::vector<Case> cases = {
      {"all three keys, CRLF",
       "name=Nord\r\nversion=1.2\r\nthemes=nord.json\tnord-light.json\t\r\n",
       {"nord-ext", "Nord", "1.2", {"nord.json", "nord-light.json"}}},
      {"empty themes and name", "name=\nthemes=\nversion=3", {"nord-ext", "nord-ext", "3", {}}},
      {"keys are exact: Name and 'name ' are other keys",
       "Name=X\nname =Y\nno equals sign",
       {"nord-ext", "nord-ext", "", {}}},
      {"the last line of a key wins", "version=1\nversion=", {"nord-ext", "nord-ext", "", {}}},
      {"a value keeps its '=' and spaces", "name= A=B ", {"nord-ext", " A=B ", "", {}}},
      {"names reaching outside the folder are skipped",
       "themes=../x.json\t/etc/y.json\tsub/z.json\t..\tok.json\ta\\b.json",
       {"nord-ext", "nord-ext", "", {"ok.json"}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_theme_extension_meta("nord-ext", c.text), c.expected) << c.name;
}

TEST(ThemeExtensionMeta, FoldersWithoutAReadableMetaFileAreLeftOut) {
  support::TempDir dir;
  const auto root = dir.path() / "installed";
  std::filesystem::create_directories(root / "a");
  std::filesystem::create_directories(root / "no-meta");
  // Here extension.meta is itself a folder, so it exists but can't be read as a file.
  std::filesystem::create_directories(root / "dir-meta" / "extension.meta");
  std::filesystem::create_directories(root / "latin1");
  std::filesystem::create_directories(root / "b");
  support::write_text_file(root / "a" / "extension.meta", "name=Alpha\nthemes=a.json");
  // A lone 0xE9 byte is not valid UTF-8, which drops the whole folder and not just the name. The
  // empty file in "b" is still readable, so "b" stays.
  support::write_text_file(root / "latin1" / "extension.meta", "name=\xe9t\xe9");
  support::write_text_file(root / "b" / "extension.meta", "");
  const auto metas = read_theme_extension_meta(
      {root / "a", root / "no-meta", root / "dir-meta", root / "latin1", root / "b"});
  EXPECT_EQ(metas,
            (std::vector<ThemeExtensionMeta>{{"a", "Alpha", "", {"a.json"}}, {"b", "b", "", {}}}));
}

} // namespace
