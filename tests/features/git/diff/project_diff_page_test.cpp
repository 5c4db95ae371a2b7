#include "domain/git/commit_text.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff_actions.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/diff/project_diff_ops.h"
#include "features/git/menu_nav.h"
#include "gui/testing/headless_platform.h"
#include "shell/panel_widths.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;

std::string lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i)
    s += "line " + std::to_string(i) + "\n";
  return s;
}

std::string read_file(const std::filesystem::path &p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A repository in the middle of a merge: "c.yml" in conflict and "f g.yml" changed in two
// places (git writes a path with a space differently), shown on the project diff page.
struct DiffPageWindow : GitPanelWindow {
  cg::ProjectDiffPage &page() { return *cg::panel(app()).project_diff; }
  std::string text(const std::string &id) {
    window.window().draw();
    return window.window().text_of(id).value_or("<missing>");
  }
  std::size_t file_index(const std::string &path) {
    const auto &files = *page().files;
    return static_cast<std::size_t>(std::ranges::find(files, path, &git::DiffFile::path) -
                                    files.begin());
  }
  // A frame after the test changed the state behind the window's back.
  void redraw() {
    window.window().window().refresh();
    window.window().draw();
  }
  void keys(const char *k) {
    ASSERT_TRUE(window.window().keystrokes(k)) << k;
    window.settle();
  }
  void open_merge_in_progress() {
    repo.write("f g.yml", lines(1, 30));
    repo.write("c.yml", "base\n");
    repo.commit("base", 1'700'000'000);
    repo.run("git checkout -q -b side && echo theirs > c.yml && git commit -qam side && "
             "git checkout -q main && echo ours > c.yml && git commit -qam main && "
             "(git merge side >/dev/null 2>&1 || true)");
    std::string changed = lines(1, 30);
    changed.replace(changed.find("line 3\n"), 7, "line three\n");
    changed.replace(changed.find("line 25\n"), 8, "line twenty-five\n");
    repo.write("f g.yml", changed);
    link(repo.root);
    cg::open_diff_target(app(), {});
    window.settle();
    ASSERT_TRUE(cg::panel(app()).project_diff && page().files);
  }
  // The work tree's changes, linked and shown side by side.
  void open_split() {
    link(repo.root);
    cg::open_diff_target(app(), {});
    window.settle();
    ASSERT_TRUE(cg::panel(app()).project_diff && page().files);
    window.click("git-diff-split");
    redraw();
    ASSERT_TRUE(page().split);
  }
};

TEST(ProjectDiffPage, ShowsFilesHunksAndConflictBlocks) {
  for (const bool split : {false, true}) {
    DiffPageWindow w;
    w.open_merge_in_progress();
    if (split)
      w.window.click("git-diff-split");
    else
      w.window.click("git-diff-unified");
    EXPECT_EQ(w.page().split, split);
    EXPECT_EQ(cg::panel(w.app()).prefs.diff_split, split) << "kept as the preference";
    EXPECT_EQ(w.text("git-diff-title"), "Uncommitted Changes");
    const auto f = w.file_index("f g.yml"), c = w.file_index("c.yml");
    const std::string header = w.text("git-diff-file-" + std::to_string(f));
    EXPECT_NE(header.find("f g.yml"), std::string::npos) << header;
    EXPECT_NE(header.find("+\u20092"), std::string::npos) << header;
    EXPECT_NE(header.find("\u2012\u20092"), std::string::npos) << header;
    const std::string block = "git-conflict-" + std::to_string(c) + "-0";
    EXPECT_EQ(w.text(block).rfind("Conflict 1", 0), 0u) << w.text(block);
    EXPECT_EQ(w.text("git-conflict-ours-" + std::to_string(c) + "-0"), "Use HEAD");
    EXPECT_EQ(w.text("git-conflict-theirs-" + std::to_string(c) + "-0"), "Use side");
    EXPECT_EQ(w.text("git-conflict-both-" + std::to_string(c) + "-0"), "Use Both");
    // The first hunk's rows show their line numbers beside the text.
    std::optional<std::size_t> changed_row;
    for (std::size_t i = 0; i < w.page().rows.size() && !changed_row; ++i)
      if (w.window.shown("git-diff-row-" + std::to_string(i)))
        changed_row = i;
    ASSERT_TRUE(changed_row);
    const std::string row = w.text("git-diff-row-" + std::to_string(*changed_row));
    EXPECT_NE(row.find("line"), std::string::npos) << row;
    EXPECT_NE(row.find_first_of("0123456789"), std::string::npos) << row;
  }
}

// Side by side, a long line changed at its end wraps in its half instead of being cut there,
// so the change stays in view: its row is taller than one line. The rows whose new side is
// blank (three removed lines, one added) keep one line.
TEST(ProjectDiffPage, ASplitRowWrapsALongLineToShowItsEnd) {
  DiffPageWindow w;
  const std::string head(180, 'a');
  w.repo.write("long.yml", "url: " + head + "-old\nb: 1\nc: 2\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.write("long.yml", "url: " + head + "-new\n");
  ASSERT_NO_FATAL_FAILURE(w.open_split());
  std::optional<float> long_row;
  std::vector<float> others;
  for (std::size_t i = 0; i < w.page().rows.size(); ++i) {
    const std::string id = "git-diff-row-" + std::to_string(i);
    if (!w.window.shown(id))
      continue;
    if (auto b = w.window.window().find(id)) {
      if (w.text(id).find("-new") != std::string::npos)
        long_row = b->size.height;
      else
        others.push_back(b->size.height);
    }
  }
  ASSERT_TRUE(long_row);
  EXPECT_GT(*long_row, 30.0f);
  ASSERT_EQ(others.size(), 2u) << "max(3 removed, 1 added) rows";
  for (const float h : others)
    EXPECT_FLOAT_EQ(h, 24.0f);
}

// Side by side, each half numbers a context line by its own file: below an added line the new
// side reads one more than the old.
TEST(ProjectDiffPage, SplitSidesNumberContextLinesByTheirOwnFile) {
  DiffPageWindow w;
  w.repo.write("order.yml", "one\ntwo\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.write("order.yml", "zero\none\ntwo\n");
  ASSERT_NO_FATAL_FAILURE(w.open_split());
  // The added line's row has a blank old side; the context rows read old then new numbers.
  const std::string list = w.text("git-diff-list");
  EXPECT_NE(list.find("1zero1one2one2two3two"), std::string::npos) << list;
}

TEST(ProjectDiffPage, AFileHeadersRightPressOpensThatFilesMenu) {
  DiffPageWindow w;
  w.open_merge_in_progress();
  const std::string first = (*w.page().files)[0].path;
  auto win = w.window.window();
  for (const bool panel_open : {true, false}) {
    SCOPED_TRACE(panel_open ? "panel open" : "panel closed");
    cg::panel(w.app()).panel_open = panel_open;
    w.redraw();
    const auto header = win.find("git-diff-header");
    ASSERT_TRUE(header);
    win.mouse_down(header->center(), gui::MouseButton::right, 1, {});
    win.mouse_up(header->center(), gui::MouseButton::right, 1, {});
    w.window.settle();
    ASSERT_TRUE(w.window.shown("git-entry-menu"));
    // The menu's keys work on the page too: Home lights its first entry.
    w.keys("home");
    EXPECT_TRUE(cg::is_menu_nav_highlighted("git-entry-menu-stage"));
    w.window.click("git-entry-menu-copy-relative");
    const auto &clip = w.window.test().platform().clipboard;
    ASSERT_TRUE(clip && !clip->texts.empty());
    EXPECT_EQ(clip->texts.front(), first);
    EXPECT_FALSE(w.window.shown("git-entry-menu"));
  }
}

// The fold chevron and the hunk buttons name their action with its key or click under it.
TEST(ProjectDiffPage, FoldAndHunkButtonsShowTheirHintOnASecondLine) {
  DiffPageWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.write("b.yml", "b\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.run("echo a2 > a.yml && echo b2 > b.yml && git add b.yml");
  w.link(w.repo.root);
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  ASSERT_TRUE(cg::panel(w.app()).project_diff && w.page().files);
  const auto a = w.file_index("a.yml"), b = w.file_index("b.yml");
  auto win = w.window.window();
  // The title and the line under it, once the pointer has rested on `id`.
  const auto tooltip_on = [&](const std::string &id) -> std::pair<std::string, std::string> {
    win.draw();
    win.mouse_move({1, 700});
    w.window.test().advance_clock(std::chrono::milliseconds(600));
    win.draw();
    if (!win.hover(id))
      return {"<no element " + id + ">", ""};
    w.window.test().advance_clock(std::chrono::milliseconds(600));
    win.draw();
    const auto title = win.find("git-meta-tooltip-title");
    const auto meta = win.find("git-meta-tooltip-meta");
    if (!title || !meta)
      return {"<no two-line tooltip on " + id + ">", ""};
    EXPECT_GE(meta->origin.y, title->origin.y + title->size.height) << id;
    return {win.text_of("git-meta-tooltip-title").value_or(""),
            win.text_of("git-meta-tooltip-meta").value_or("")};
  };
  struct Case {
    std::string id;
    std::pair<std::string, std::string> tooltip;
  };
  const auto number = [](std::size_t file) { return std::to_string(file * 10'000); };
  const auto cases = [&](const char *chevron) {
    return std::vector<Case>{
        {"git-diff-fold-" + std::to_string(a), {chevron, "Alt+click to toggle all"}},
        {"stage-" + number(a), {"Stage Hunk", "Ctrl+Alt+Y"}},
        {"restore-" + number(a), {"Restore Hunk", "Ctrl+K Ctrl+R"}},
        {"unstage-" + number(b), {"Unstage Hunk", "Ctrl+Alt+Y"}},
    };
  };
  for (const auto &k : cases("Fold Excerpt")) {
    // The controls stand on the selected hunk, whatever the pointer does.
    w.page().selected_hunk = git::LineKey{k.id.starts_with("unstage") ? b : a, 0};
    w.redraw();
    EXPECT_EQ(tooltip_on(k.id), k.tooltip) << k.id;
  }
  w.window.click("git-diff-fold-" + std::to_string(a));
  w.redraw();
  const auto folded = cases("Unfold Excerpt").front();
  EXPECT_EQ(tooltip_on(folded.id), folded.tooltip);
}

TEST(ProjectDiffPage, StageRestoreAndResolveFromThePage) {
  DiffPageWindow w;
  w.open_merge_in_progress();
  const auto f = w.file_index("f g.yml"), c = w.file_index("c.yml");
  const std::string first = std::to_string(f * 10'000), second = std::to_string(f * 10'000 + 1);

  // Controls show on the selected hunk only.
  EXPECT_FALSE(w.window.shown("stage-" + first));
  w.page().selected_hunk = git::LineKey{f, 0};
  w.redraw();
  ASSERT_TRUE(w.window.shown("stage-" + first));
  EXPECT_FALSE(w.window.shown("stage-" + second));
  w.window.click("stage-" + first);
  w.finish();
  w.refresh();
  const std::string cached = w.repo.run("git diff --cached -- 'f g.yml'");
  EXPECT_NE(cached.find("+line three"), std::string::npos) << cached;
  EXPECT_EQ(cached.find("twenty-five"), std::string::npos) << "only that hunk";

  // Restore asks first; then only that hunk goes.
  w.page().selected_hunk = git::LineKey{f, 0};
  cg::select_adjacent_hunk(w.page(), true);
  w.redraw();
  ASSERT_TRUE(w.window.shown("restore-" + second));
  w.window.click("restore-" + second);
  ASSERT_TRUE(cg::panel(w.app()).confirmation);
  EXPECT_EQ(cg::panel(w.app()).confirmation->confirm_label, "Restore");
  EXPECT_NE(read_file(w.repo.root / "f g.yml").find("twenty-five"), std::string::npos)
      << "nothing changes before the answer";
  cg::run_git_confirmation(w.app());
  w.finish();
  const std::string after = read_file(w.repo.root / "f g.yml");
  EXPECT_EQ(after.find("twenty-five"), std::string::npos) << after;
  EXPECT_NE(after.find("line three"), std::string::npos) << after;

  // Keep our side of the conflict. The file is still unmerged: the page says what is left,
  // not that nothing changed.
  w.window.click("git-conflict-ours-" + std::to_string(c) + "-0");
  w.finish();
  EXPECT_EQ(read_file(w.repo.root / "c.yml"), "ours\n");
  w.refresh();
  w.window.settle();
  EXPECT_EQ(w.text("git-diff-empty-" + std::to_string(w.file_index("c.yml"))),
            "No conflict markers left in this file. Stage it to mark it resolved.");
}

// A merge of a commit by its id labels the incoming side with the whole id; the button takes
// git's short form of it.
TEST(ProjectDiffPage, AConflictFromACommitIdNamesItShort) {
  DiffPageWindow w;
  w.repo.write("c.yml", "base\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.run("git checkout -q -b side && echo theirs > c.yml && git commit -qam side && "
             "git checkout -q main && echo ours > c.yml && git commit -qam main");
  const std::string id = w.repo.run("git rev-parse side").substr(0, 40);
  w.repo.run("(git merge " + id + " >/dev/null 2>&1 || true)");
  w.link(w.repo.root);
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  ASSERT_TRUE(cg::panel(w.app()).project_diff && w.page().files);
  const auto c = w.file_index("c.yml");
  EXPECT_EQ(w.text("git-conflict-theirs-" + std::to_string(c) + "-0"), "Use " + id.substr(0, 7));
  EXPECT_EQ(w.text("git-conflict-ours-" + std::to_string(c) + "-0"), "Use HEAD");
}

TEST(ProjectDiffPage, KeysWalkStageAndRestoreHunks) {
  DiffPageWindow w;
  w.repo.write("a.yml", lines(1, 40));
  w.repo.commit("base", 1'700'000'000);
  std::string changed = lines(1, 40);
  for (const char *l : {"line 3\n", "line 20\n", "line 37\n"})
    changed.replace(changed.find(l), std::string(l).size(), "changed\n");
  w.repo.write("a.yml", changed);
  w.link(w.repo.root);
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  ASSERT_EQ((*w.page().files)[0].hunks.size(), 3u);

  // F7 and Shift+F7 walk the hunks and stop at either end.
  w.keys("f7");
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 0}));
  w.keys("alt-.");
  w.keys("f7");
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 2}));
  w.keys("f7");
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 2})) << "no wrap-around";
  w.keys("shift-f7");
  w.keys("alt-,");
  w.keys("alt-,");
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 0}));

  // Ctrl+Alt+Y stages the selected hunk and stays on it.
  w.keys("ctrl-alt-y");
  w.finish();
  w.refresh();
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 0}));
  std::string cached = w.repo.run("git diff --cached");
  EXPECT_NE(cached.find("-line 3\n"), std::string::npos) << cached;
  EXPECT_EQ(cached.find("-line 20\n"), std::string::npos) << cached;

  // Alt+Y on a staged hunk only moves on; on the next one it stages and moves on.
  w.keys("alt-y");
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 1}));
  EXPECT_FALSE(cg::panel(w.app()).operation);
  w.keys("alt-y");
  w.finish();
  w.refresh();
  cached = w.repo.run("git diff --cached");
  EXPECT_NE(cached.find("-line 20\n"), std::string::npos) << cached;
  EXPECT_EQ(w.page().selected_hunk, (git::LineKey{0, 2}));

  // Ctrl+K then Ctrl+R within 2 seconds asks to restore and go on; after 3 seconds the R is
  // an ordinary key.
  w.keys("ctrl-k");
  w.window.test().advance_clock(std::chrono::seconds(3));
  w.keys("ctrl-r");
  EXPECT_FALSE(cg::panel(w.app()).confirmation);
  w.keys("ctrl-k");
  w.keys("ctrl-r");
  ASSERT_TRUE(cg::panel(w.app()).confirmation);
  EXPECT_EQ(cg::panel(w.app()).confirmation->confirm_label, "Restore & Next");
  cg::panel(w.app()).confirmation.reset();

  // Ctrl+Shift+Enter folds every file, then unfolds them.
  w.keys("ctrl-shift-enter");
  EXPECT_EQ(w.page().folded_files, std::vector<std::string>{"a.yml"});
  w.keys("ctrl-shift-enter");
  EXPECT_TRUE(w.page().folded_files.empty());
}

// The toolbar's Commit: with no message it brings back a hidden panel, as showing the panel
// does (a resize of it ends), and puts the cursor in the message; with one it commits.
TEST(ProjectDiffPage, TheToolbarsCommitShowsThePanelOrCommits) {
  DiffPageWindow w;
  w.repo.write("a.yml", lines(1, 5));
  w.repo.commit("base", 1'700'000'000);
  w.repo.write("a.yml", lines(1, 6));
  w.link(w.repo.root);
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  auto &services = *w.app().services.git;
  services.set_git_panel_open(w.app(), false);
  w.redraw();
  ASSERT_FALSE(services.panel_visible(w.app()));
  w.window.click("git-diff-commit");
  EXPECT_TRUE(services.panel_visible(w.app()));
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitCommitMessage));
  EXPECT_FALSE(cg::panel(w.app()).operation) << "no message, no commit";

  // The same from a hidden panel whose edge is being dragged.
  services.set_git_panel_open(w.app(), false);
  layout::start_panel_drag(w.app().layout, layout::PanelDragKind::sidebar, 100);
  cg::commit_from_project_diff(w.app());
  EXPECT_TRUE(services.panel_visible(w.app()));
  EXPECT_FALSE(w.app().layout.panel_drag) << "the resize ends with the panel shown";

  // Docked right, the panel opens beside the side area, which stays folded as the user left it.
  for (auto *prefs : {&cg::panel(w.app()).prefs, &w.app().settings.git_panel})
    prefs->dock = GitPanelDock::right;
  services.set_git_panel_open(w.app(), false);
  w.app().layout.sidebar_collapsed = true;
  w.redraw();
  ASSERT_FALSE(services.panel_visible(w.app()));
  w.window.click("git-diff-commit");
  EXPECT_TRUE(services.panel_visible(w.app()));
  EXPECT_TRUE(w.app().layout.sidebar_collapsed) << "the collections stay folded away";
  EXPECT_EQ(w.app().shell.focus.focused_field, FieldId::of(FieldKind::GitCommitMessage));

  cg::set_commit_message(w.app(), "Six lines");
  w.redraw();
  w.window.click("git-diff-commit");
  w.finish();
  EXPECT_EQ(w.repo.run("git log -1 --format=%s"), "Six lines\n");
}

TEST(ProjectDiffPage, EmptyStatesByScope) {
  DiffPageWindow w;
  w.link_after("echo b > a.yml && git add a.yml");
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  w.window.click("git-diff-scope-unstaged");
  w.window.settle();
  EXPECT_EQ(w.text("git-diff-empty-message"), "No unstaged changes");
  // Nothing to be up to date with: the page says there is no remote.
  EXPECT_EQ(w.text("git-diff-empty-no-remote"), "No remote is set for this repository.");
  EXPECT_EQ(w.text("git-diff-empty").find("Remote up to date"), std::string::npos);
  EXPECT_EQ(w.text("git-diff-empty").find("Publish"), std::string::npos);
  w.repo.run("git remote add origin /srv/none.git");
  w.refresh();
  EXPECT_FALSE(w.window.shown("git-diff-empty-no-remote"));
  EXPECT_NE(w.text("git-diff-empty").find("Publish"), std::string::npos)
      << "the remote status button once a remote exists";
  w.window.click("git-diff-scope-staged");
  w.window.settle();
  EXPECT_FALSE(w.window.shown("git-diff-empty"));
  w.window.click("git-diff-stage-all");
  w.finish();
  w.refresh();
  EXPECT_EQ(w.repo.run("git diff --cached --name-only"), "") << "Unstage All while all is staged";
  w.window.settle();
  EXPECT_EQ(w.text("git-diff-empty-message"), "No staged changes");
  w.window.click("git-diff-empty-close");
  EXPECT_FALSE(cg::panel(w.app()).project_diff);
  EXPECT_FALSE(w.app().shell.tabs.project_diff_page_shown);
}

// Every text the last frame drew, and the parts of them drawn on a background of their own.
struct DrawnTexts {
  std::vector<std::string> texts, marked;
  bool has(const std::string &t) const { return std::ranges::find(texts, t) != texts.end(); }
};
DrawnTexts drawn_texts(DiffPageWindow &w) {
  w.redraw();
  DrawnTexts out;
  for (const auto *t : w.window.window().window().scene().all<gui::TextPrimitive>()) {
    if (!t->layout)
      continue;
    const std::string &text = t->layout->text();
    out.texts.push_back(text);
    std::size_t at = 0;
    for (const auto &run : t->layout->runs()) {
      if (run.background)
        out.marked.push_back(text.substr(at, run.len));
      at += run.len;
    }
  }
  return out;
}

// The rows that stand for a file without lines to show: a binary file, an emptied file that
// was deleted, an empty new one; a file past the lines one file may show says how many are
// left out. The word switch paints the changed word of a changed line, and only while on.
TEST(ProjectDiffPage, NoticesForFilesWithoutLinesAndTheWordSwitch) {
  DiffPageWindow w;
  w.repo.write("bin.dat", std::string("\0\1\2 one", 7));
  w.repo.write("empty.txt", "");
  w.repo.write("words.txt", "alpha beta gamma\n");
  w.repo.write("zz-long.txt", lines(1, 2'500));
  w.repo.commit("base", 1'700'000'000);
  w.repo.write("bin.dat", std::string("\0\1\2 two", 7));
  w.repo.run("git rm -q empty.txt");
  w.repo.write("new-empty.txt", "");
  w.repo.write("words.txt", "alpha BETA gamma\n");
  std::string longer;
  for (int i = 1; i <= 2'500; ++i)
    longer += "changed " + std::to_string(i) + "\n";
  w.repo.write("zz-long.txt", longer);
  w.app().settings.git_panel.word_diff = true;
  w.app().services.git->follow_git_panel_settings(w.app());
  w.link(w.repo.root);
  cg::open_diff_target(w.app(), {});
  w.window.settle();
  ASSERT_TRUE(cg::panel(w.app()).project_diff && w.page().files);

  const auto first = drawn_texts(w);
  EXPECT_TRUE(first.has("Binary file not shown"));
  EXPECT_EQ(w.text("git-diff-empty-" + std::to_string(w.file_index("empty.txt"))), "File is empty");
  EXPECT_NE(std::ranges::find(first.marked, "BETA"), first.marked.end())
      << "the changed word is painted";
  EXPECT_NE(std::ranges::find(first.marked, "beta"), first.marked.end());

  // Off: the same lines, no word painted.
  w.app().settings.git_panel.word_diff = false;
  w.app().services.git->follow_git_panel_settings(w.app());
  const auto off = drawn_texts(w);
  EXPECT_TRUE(off.has("alpha BETA gamma"));
  EXPECT_EQ(std::ranges::find(off.marked, "BETA"), off.marked.end());

  // The long file's footer and the untracked file after it, at the end of the list.
  const auto list = w.window.window().find("git-diff-list");
  ASSERT_TRUE(list);
  for (int i = 0; i < 40; ++i)
    w.window.window().scroll(list->center(), {0, -4'000});
  const std::size_t left_out = w.page().files->at(w.file_index("zz-long.txt")).omitted;
  EXPECT_GT(left_out, 0u);
  EXPECT_TRUE(drawn_texts(w).has(std::to_string(left_out) + " more lines not shown")) << left_out;
  EXPECT_EQ(w.text("git-diff-empty-" + std::to_string(w.file_index("new-empty.txt"))),
            "No textual changes");
}

TEST(ProjectDiffPage, CommitHeaderAndTheClipboardItKnows) {
  DiffPageWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("Subject line\n\nThe body.", 1'704'412'800);
  w.link(w.repo.root);
  const std::string sha = w.repo.run("git rev-parse HEAD").substr(0, 40);
  cg::open_project_diff(w.app(), sha, "Subject line");
  w.window.settle();
  ASSERT_TRUE(w.page().commit_header);
  EXPECT_EQ(w.text("git-commit-header-date"), git::local_short_date_text(1'704'412'800));
  EXPECT_EQ(w.text("git-commit-header-message"), "Subject line");
  w.window.click("git-commit-header-fold");
  EXPECT_NE(w.text("git-commit-header-message").find("The body."), std::string::npos);
  EXPECT_FALSE(w.window.shown("git-diff-scope-head")) << "a commit has no scopes";
  // No picture yet: the placeholder takes the framed picture's 42 px, not 40.
  w.window.window().draw();
  const auto avatar = w.window.window().find("git-commit-header-avatar");
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->size.width, 42);
  EXPECT_EQ(avatar->size.height, 42);

  auto &platform = w.window.test().platform();
  auto &view = cg::panel(w.app()).diff_view;
  w.window.click("git-commit-header-copy-sha");
  ASSERT_TRUE(platform.clipboard);
  EXPECT_EQ(platform.clipboard->text(), sha);
  EXPECT_EQ(view.clipboard_text, sha);
  // Another program copies something: frames do not read the clipboard; coming back to the
  // window does.
  platform.clipboard = gui::ClipboardItem{{"elsewhere"}};
  w.redraw();
  EXPECT_EQ(view.clipboard_text, sha);
  w.window.window().platform_window().active = false;
  w.redraw();
  w.window.window().platform_window().active = true;
  w.redraw();
  EXPECT_EQ(view.clipboard_text, "elsewhere");
}

// The description keeps its line breaks: each line, a blank one too, takes a line of its own
// instead of running into the next.
TEST(ProjectDiffPage, CommitDescriptionKeepsItsLines) {
  struct Case {
    const char *body;
    int lines;
  };
  for (const Case &c : {Case{"wait here\nuntil", 2}, Case{"first\n\nsecond\nthird", 4}}) {
    SCOPED_TRACE(c.body);
    DiffPageWindow w;
    w.repo.write("a.yml", "a\n");
    w.repo.commit(std::string("Subject line\n\n") + c.body, 1'704'412'800);
    w.link(w.repo.root);
    const std::string sha = w.repo.run("git rev-parse HEAD").substr(0, 40);
    cg::open_project_diff(w.app(), sha, "Subject line");
    w.window.settle();
    ASSERT_TRUE(w.page().commit_header);
    w.window.click("git-commit-header-fold");
    w.window.window().draw();
    const auto body = w.window.window().find("git-commit-header-body");
    ASSERT_TRUE(body);
    // Each line at least as high as the 14 px text, at most the header's 25.888 px line.
    EXPECT_GE(body->size.height, c.lines * 14.0f);
    EXPECT_LE(body->size.height, c.lines * 25.888f);
  }
}

// The strip's tab brings back the page there is: a commit's diff stays that commit's.
TEST(ProjectDiffPage, TheStripTabShowsTheCommitItWasLeftOn) {
  DiffPageWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("one", 1'704'412'800);
  w.repo.write("a.yml", "changed\n");
  w.link(w.repo.root);
  const std::string sha = w.repo.run("git rev-parse HEAD").substr(0, 40);
  cg::open_project_diff(w.app(), sha, "one");
  w.window.settle();
  auto &tabs = w.app().shell.tabs;
  tabs.project_diff_page_shown = false;
  w.redraw();
  w.window.click("git-diff-strip-tab");
  w.window.settle();
  ASSERT_TRUE(cg::panel(w.app()).project_diff);
  EXPECT_EQ(w.page().commit, sha);
  EXPECT_TRUE(tabs.project_diff_page_shown);
}

std::size_t stashes(DiffPageWindow &w) {
  const std::string list = w.repo.run("git stash list");
  return static_cast<std::size_t>(std::ranges::count(list, '\n'));
}

TEST(ProjectDiffPage, StashBarActionsReachGit) {
  DiffPageWindow w;
  w.repo.write("a.yml", "a\n");
  w.repo.commit("base", 1'700'000'000);
  w.repo.run("echo one > a.yml && git stash -q && echo two > a.yml && git stash -q");
  w.link(w.repo.root);
  cg::view_stash(w.app(), 1);
  w.window.settle();
  EXPECT_TRUE(w.window.shown("git-stash-page-bar"));
  EXPECT_FALSE(w.window.shown("git-commit-header-copy-sha"));
  w.window.click("git-stash-page-apply");
  w.finish();
  EXPECT_EQ(read_file(w.repo.root / "a.yml"), "one\n");
  EXPECT_TRUE(cg::panel(w.app()).project_diff) << "Apply leaves the page open";
  w.repo.run("git checkout -q -- a.yml");
  w.refresh();

  w.window.click("git-stash-page-drop");
  ASSERT_TRUE(cg::panel(w.app()).confirmation);
  EXPECT_EQ(stashes(w), 2u) << "nothing before the answer"
                            << w.repo.run("git stash list; git status");
  cg::run_git_confirmation(w.app());
  w.finish();
  EXPECT_EQ(stashes(w), 1u);

  w.refresh();
  cg::view_stash(w.app(), 0);
  w.window.settle();
  w.window.click("git-stash-page-pop");
  EXPECT_FALSE(cg::panel(w.app()).project_diff) << "Pop closes the page";
  w.finish();
  EXPECT_EQ(read_file(w.repo.root / "a.yml"), "two\n");
  EXPECT_EQ(stashes(w), 0u);
}

} // namespace
} // namespace selvor::testing
