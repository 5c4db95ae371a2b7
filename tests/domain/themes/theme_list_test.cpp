/*
 * Checks how theme files are found on disk, where they are looked for, and how their entries form
 * the list of themes. Most folder tests write files through the Folder fixture, load them and
 * compare theme names in order, since that order is what the walk decides. The final test follows
 * one list through building, merging and replacing, watching the selected index and whether the
 * colours in use changed.
 */
#include "domain/themes/theme_folders.h"
#include "domain/themes/theme_list.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <map>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

// Each theme gets the same text colour, so passing another one gives entries of equal name but
// different colours.
std::string family(std::string_view name, std::initializer_list<std::string_view> themes,
                   std::string_view text = "#ffffff") {
  std::string list;
  for (std::string_view t : themes)
    list += fmt::format(R"({}{{"name":"{}","appearance":"dark","style":{{"text":"{}"}}}})",
                        list.empty() ? "" : ",", t, text);
  return fmt::format(R"({{"name":"{}","themes":[{}]}})", name, list);
}

std::vector<std::string> names(const ThemeList &list) {
  std::vector<std::string> out;
  for (const auto &e : list.entries)
    out.push_back(e.name);
  return out;
}

struct Folder {
  support::TempDir dir;
  std::vector<std::string> lines;
  // The lambda holds this, so a Folder must stay where it was built; a copy would report into the
  // first one's lines.
  ThemeDiagnostics sink = [this](std::string_view l) { lines.emplace_back(l); };

  fs::path put(const fs::path &rel, const std::string &text) {
    fs::path p = dir.path() / rel;
    fs::create_directories(p.parent_path());
    support::write_text_file(p, text);
    return p;
  }
  std::vector<std::string> load(const fs::path &rel = {}) {
    ThemeList list;
    load_theme_folder(list, dir.path() / rel, sink);
    return names(list);
  }
};

TEST(ThemeFolders, FilesBeforeFoldersEachSortedByBytes) {
  Folder f;
  f.put("B.json", family("b", {"B"}));
  f.put("a.JSON", family("a", {"a"}));
  f.put("notes.txt", family("n", {"notes"}));
  f.put(".json", family("d", {"dot"}));
  f.put("x/c.json", family("c", {"c"}));
  f.put("LICENSES/l.json", family("l", {"licensed"}));
  f.put("licenses/l.json", family("l", {"lower"}));
  f.put("vennic-extensions/ext/t.json", family("e", {"ext"}));
  f.put("z.json", family("z", {"z1", "z2"}));
  // "B" precedes "a" because 0x42 sorts below 0x61, and z.json keeps its themes in file order. A
  // bare ".json", other extensions and the folder "LICENSES" are passed over without a diagnostic,
  // but lower-case "licenses" is walked.
  EXPECT_EQ(f.load(), (std::vector<std::string>{"B", "a", "z1", "z2", "lower", "ext", "c"}));
  EXPECT_TRUE(f.lines.empty());
}

TEST(ThemeFolders, ABadFileIsSkippedWithOneLine) {
  Folder f;
  const fs::path bad = f.put("a.json", R"({"name":"F","themes":[{"name":"T"}]})");
  f.put("b.json", family("b", {"B"}));
  f.put("c.json", "\xff\xfe not text");
  EXPECT_EQ(f.load(), std::vector<std::string>{"B"});
  // c.json is not valid text and is skipped silently, so only a.json is reported. Column 34 is the
  // brace that closes its theme object, the point where the field is known to be missing.
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_EQ(f.lines[0], fmt::format("skipping theme file {}: missing field `appearance` at line 1 "
                                    "column 34",
                                    bad.string()));
}

TEST(ThemeFolders, AMissingFolderLoadsNothing) {
  Folder f;
  EXPECT_TRUE(f.load("absent").empty());
  f.put("file.json", family("b", {"B"}));
  EXPECT_TRUE(f.load("file.json").empty());
  EXPECT_TRUE(f.lines.empty());
}

TEST(ThemeFolders, LinkedFoldersAreWalkedOnceAndDepthIsBounded) {
  Folder f;
  f.put("a/t.json", family("t", {"T"}));
  // One link leads back to the root and the other gives "a" a second name, yet T must appear only
  // once.
  fs::create_directory_symlink(f.dir.path(), f.dir.path() / "a" / "loop");
  fs::create_directory_symlink(f.dir.path() / "a", f.dir.path() / "b");
  EXPECT_EQ(f.load(), std::vector<std::string>{"T"});

  Folder deep;
  fs::path rel;
  // Eighteen nested folders each hold one theme, d0 holding level1. The walk stops after sixteen
  // levels, so d15 is the deepest folder read.
  for (int i = 0; i <= 17; ++i) {
    rel /= fmt::format("d{}", i);
    deep.put(rel / "t.json", family("t", {fmt::format("level{}", i + 1)}));
  }
  const auto loaded = deep.load();
  ASSERT_EQ(loaded.size(), 16u);
  EXPECT_EQ(loaded.back(), "level16");
}

TEST(ThemeFolders, AFileOverFourMebibytesIsSkipped) {
  Folder f;
  std::string big = family("big", {"Big"});
  // The blanks go in before the closing brace, so the document stays valid JSON and only its size
  // can be the reason for skipping it.
  big.insert(big.size() - 1, std::string(5u << 20, ' '));
  const fs::path p = f.put("big.json", big);
  f.put("small.json", family("s", {"Small"}));
  EXPECT_EQ(f.load(), std::vector<std::string>{"Small"});
  EXPECT_EQ(f.lines, std::vector<std::string>{"skipping theme file " + p.string() +
                                              ": the file is larger than 4 MiB"});
}

TEST(ThemeFolders, SearchOrderFromTheEnvironment) {
  struct Case {
    const char *name;
    std::map<std::string, std::string> env;
    std::vector<std::string> folders;
  };
  const std::vector<Case> cases = {
      {"nothing set", {}, {"/data/themes"}},
      {"XDG wins over HOME",
       {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}},
       {"/data/themes", "/cfg/vennic/themes"}},
      {"a relative XDG folder is not used",
       {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}},
       {"/data/themes", "/home/u/.config/vennic/themes"}},
      {"APPDATA first",
       {{"APPDATA", "/w"}, {"HOME", "/home/u"}},
       {"/data/themes", "/w/Vennic/themes", "/home/u/.config/vennic/themes"}},
      {"not valid UTF-8", {{"HOME", "/h\xff"}}, {"/data/themes"}},
  };
  for (const Case &c : cases) {
    // The environment is passed in as a function, so the cases don't depend on or change the real
    // one.
    auto env = [&](const char *n) -> std::optional<std::string> {
      auto it = c.env.find(n);
      return it == c.env.end() ? std::nullopt : std::optional(it->second);
    };
    std::vector<std::string> got;
    for (const auto &p : user_theme_folders("/data", env))
      got.push_back(p.string());
    EXPECT_EQ(got, c.folders) << c.name;
  }
}

TEST(ThemeFolders, ExtensionIds) {
  EXPECT_EQ(extension_folder("/t", "my-theme_1.0").value(), "/t/vennic-extensions/my-theme_1.0");
  for (const char *bad : {"a/b", "a b", ".", "..", ""})
    EXPECT_EQ(extension_folder("/t", bad).error().message,
              fmt::format("`{}` is not a valid extension id", bad));
}

TEST(ThemeList, BuildReplaceAndMerge) {
  const std::string one = family("One", {"Other", "One Dark"});
  const std::string broken = "{";
  // The views point into the two strings above, which must outlive the call.
  const std::string_view docs[] = {broken, one};
  Folder user;
  user.put("mine.json", family("Mine", {"One Dark"}, "#000000"));
  ThemeList list = builtin_theme_families(docs, {user.dir.path()}, user.sink);
  EXPECT_EQ(names(list), (std::vector<std::string>{"Other", "One Dark", "One Dark"}));
  // The broken document is skipped and the user's theme comes after the built-in ones. The first
  // "One Dark" is selected, not entry 0.
  EXPECT_EQ(list.selected, 1u);

  // Merging into an empty list: the remembered colours are the fallback ones.
  ThemeList empty;
  EXPECT_TRUE(merge_theme_entries(empty, list.entries));
  EXPECT_EQ(empty.selected, 1u);

  ThemeList same = list;
  // The result tells whether the colours in use changed, not whether the list did. Merging the
  // selected entry unchanged gives false, and so does adding "Unrelated" further down.
  EXPECT_FALSE(merge_theme_entries(same, {list.entries[1]}));
  ThemeEntry other = list.entries[2];
  // An entry with a known name overwrites the first match, here index 1, which is selected, so the
  // result is true. The second "One Dark" stays and "New" goes to the end.
  EXPECT_TRUE(merge_theme_entries(same, {other, ThemeEntry{"New", {}, {}}}));
  EXPECT_EQ(names(same), (std::vector<std::string>{"Other", "One Dark", "One Dark", "New"}));
  EXPECT_EQ(same.selected, 1u);
  EXPECT_TRUE(same.entries[1].colors == other.colors);

  same.selected = 0;
  EXPECT_FALSE(merge_theme_entries(same, {ThemeEntry{"Unrelated", {}, {}}}));
  EXPECT_EQ(same.selected, 0u);

  // An empty list still has index 0 as its selection, so colours must be read through
  // theme_colors_in_use, which then returns the fallback object itself.
  replace_theme_entries(same, {});
  EXPECT_EQ(same.selected, 0u);
  EXPECT_TRUE(&theme_colors_in_use(same) == &fallback_theme_colors());
  replace_theme_entries(same, {ThemeEntry{"A", {}, {}}, list.entries[1]});
  EXPECT_EQ(same.selected, 1u);
}

} // namespace
