#include "domain/git/changes_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::git;

StatusEntry entry(const char *xy, std::string path) {
  StatusEntry e;
  e.x = static_cast<unsigned char>(xy[0]);
  e.y = static_cast<unsigned char>(xy[1]);
  e.path = std::move(path);
  return e;
}

// Each row as text: "# Section", "> label (depth)" with "+" when folded, "path (depth)", "- text".
std::vector<std::string> shown(const std::vector<ChangesRow> &rows,
                               const std::vector<StatusEntry> &entries) {
  std::vector<std::string> out;
  for (const auto &r : rows)
    switch (r.kind) {
    case ChangesRow::Kind::header:
      out.push_back("# " + std::string(r.name));
      break;
    case ChangesRow::Kind::folder:
      out.push_back("> " + r.label + " " + std::to_string(r.depth) + (r.collapsed ? "+" : ""));
      break;
    case ChangesRow::Kind::entry:
      out.push_back(entries[r.entry].path + " " + std::to_string(r.depth));
      break;
    case ChangesRow::Kind::placeholder:
      out.push_back("- " + std::string(r.name));
      break;
    }
  return out;
}

using Lines = std::vector<std::string>;

TEST(ChangesRows, SectionsOfEachGrouping) {
  struct Case {
    const char *xy;
    const char *status, *staging;
  };
  const std::vector<Case> cases = {
      {"??", "Untracked", "Unstaged"},  {" A", "Untracked", "Unstaged"},
      {"A ", "Untracked", "Staged"},    {"AM", "Tracked", "Unstaged"},
      {"AD", "Tracked", "Unstaged"},    {"MM", "Tracked", "Unstaged"},
      {"UU", "Conflicts", "Conflicts"}, {"AA", "Conflicts", "Conflicts"},
      {"DD", "Conflicts", "Conflicts"}, {"DU", "Conflicts", "Conflicts"},
      {"UD", "Conflicts", "Conflicts"},
  };
  for (const auto &c : cases) {
    const auto e = entry(c.xy, "f");
    EXPECT_EQ(status_section_name(e, GitGroupBy::status), c.status) << c.xy;
    EXPECT_EQ(status_section_name(e, GitGroupBy::staging), c.staging) << c.xy;
  }
}

TEST(ChangesRows, FlatListsPlaceholdersAndFolding) {
  GitPanelPrefs prefs;
  EXPECT_TRUE(build_changes_rows({}, prefs, {}, {}).empty());
  prefs.group_by = GitGroupBy::staging;
  EXPECT_TRUE(build_changes_rows({}, prefs, {}, {}).empty()) << "no changes, no headers";

  const std::vector<StatusEntry> untracked{entry("??", "b.txt"), entry("??", "a.txt")};
  EXPECT_EQ(shown(build_changes_rows(untracked, prefs, {}, {}), untracked),
            (Lines{"# Staged", "- No staged changes yet", "# Unstaged", "a.txt 0", "b.txt 0"}));
  EXPECT_EQ(shown(build_changes_rows(untracked, prefs, {"Staged", "Unstaged"}, {}), untracked),
            (Lines{"# Staged", "# Unstaged"}));

  prefs.group_by = GitGroupBy::none;
  prefs.sort_by = GitSortBy::name;
  const std::vector<StatusEntry> names{entry(" M", "z/Zeta.md"), entry(" M", "alpha.md"),
                                       entry(" M", "b/alpha.md")};
  const auto rows = build_changes_rows(names, prefs, {}, {});
  EXPECT_EQ(shown(rows, names), (Lines{"alpha.md 0", "b/alpha.md 0", "z/Zeta.md 0"}));
}

TEST(ChangesRows, FolderTree) {
  GitPanelPrefs prefs;
  prefs.tree_view = true;
  const std::vector<StatusEntry> mixed{entry(" M", "src/a.cpp"), entry("??", "src/new.cpp"),
                                       entry("??", "notes.txt")};
  EXPECT_EQ(shown(build_changes_rows(mixed, prefs, {}, {}), mixed),
            (Lines{"# Tracked", "> src 0", "src/a.cpp 1", "src/new.cpp 1", "# Untracked",
                   "notes.txt 0"}));

  const std::vector<StatusEntry> one{entry(" M", "a/b/c/file.txt")};
  EXPECT_EQ(shown(build_changes_rows(one, prefs, {}, {}), one),
            (Lines{"# Tracked", "> a/b/c 0", "a/b/c/file.txt 1"}));
  const std::vector<StatusEntry> two{entry(" M", "a/b/c/file.txt"), entry(" M", "a/b/other.txt")};
  const auto rows = build_changes_rows(two, prefs, {}, {});
  EXPECT_EQ(shown(rows, two),
            (Lines{"# Tracked", "> a 0", "> b 1", "> c 2", "a/b/c/file.txt 3", "a/b/other.txt 2"}));
  EXPECT_EQ(rows[3].path, "a/b/c");

  const std::vector<StatusEntry> pair{entry(" M", "a/b/x"), entry(" M", "a/b/y")};
  EXPECT_EQ(shown(build_changes_rows(pair, prefs, {}, {}), pair),
            (Lines{"# Tracked", "> a 0", "> b 1", "a/b/x 2", "a/b/y 2"}));
  EXPECT_EQ(shown(build_changes_rows(pair, prefs, {}, {std::string("Tracked\0a/b", 11)}), pair),
            (Lines{"# Tracked", "> a 0", "> b 1+"}));
  EXPECT_EQ(entries_under_folder(mixed, GitGroupBy::status, "Tracked", "src").size(), 2u);
}

} // namespace
