/*
 * Checks the git graph page at two levels. The first tests build a GitGraphState or GitPanelState
 * by hand and call the functions that derive column widths, counts, colours, highlights and
 * foldable file rows from it. The rest run the program's window on a real repository: they make
 * commits, link the folder, open the page, send presses and keys, then read back the panel state
 * and the drawn elements by id. Presses that start a background read need the window settled, or
 * its ready tasks run, before the result is looked at. Commits are listed newest first, so row 0
 * is the last one made.
 */
#include "features/git/diff/project_diff_load.h"
#include "features/git/graph/commit_detail.h"
#include "features/git/graph/git_graph.h"
#include "features/git/graph/git_graph_page.h"
#include "features/git/graph/graph_rows.h"
#include "shell/focus.h"
#include "tests/features/git/git_panel_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
namespace gg = ui::git_graph;

// Shares of the four text columns in the order Description, Date, Author, Commit. They add up to
// 0.86 and stand in the ratio 0.72 : 0.12 : 0.10 : 0.06; for example 0.6192 / 0.86 = 0.72. Path
// history uses that ratio itself when these defaults are stored.
constexpr std::array<float, 4> defaults{0.6192F, 0.1032F, 0.086F, 0.0516F};

// Feeds the layout function one state per case and compares the whole result: the graph's width in
// pixels, then the four text fractions. The graph never goes below 120 here, which zero, two and
// six lanes all get, while ten lanes get 184. A hidden graph, or a path filter, makes it 0.
TEST(GitGraphPage, ColumnsListItemsAndSearchCount) {
  struct Case {
    const char *name;
    std::uint64_t lanes;
    std::optional<std::string> path;
    // Five flags against four weights: the graph comes first in the flags and has no weight. Flag
    // i therefore belongs to weight i - 1, so the third flag and the second weight are both Date.
    std::array<bool, 5> visible;
    std::array<float, 4> stored;
    gg::GraphColumnLayout layout;
  };
  const std::array<bool, 5> all{true, true, true, true, true};
  const Case cases[] = {
      {"no lanes", 0, std::nullopt, all, defaults, {120, defaults}},
      {"six lanes", 6, std::nullopt, all, defaults, {120, defaults}},
      {"ten lanes", 10, std::nullopt, all, defaults, {184, defaults}},
      {"graph hidden", 10, std::nullopt, {false, true, true, true, true}, defaults, {0, defaults}},
      {"date hidden",
       2,
       std::nullopt,
       {true, true, false, true, true},
       defaults,
       {120, {0.6192F, 0, 0.086F, 0.0516F}}},
      {"path history with the defaults",
       3,
       "a.txt",
       all,
       defaults,
       {0, {0.72F, 0.12F, 0.10F, 0.06F}}},
      {"path history with dragged columns",
       3,
       "a.txt",
       all,
       {0.5F, 0.2F, 0.1F, 0.06F},
       {0, {0.5F, 0.2F, 0.1F, 0.06F}}},
      {"path history shows no graph however it is set",
       3,
       "a.txt",
       {true, true, true, false, true},
       defaults,
       {0, {0.72F, 0.12F, 0, 0.06F}}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    cg::GitGraphState g;
    g.path_filter = k.path;
    g.visible_columns = k.visible;
    g.column_widths = k.stored;
    // The layout is derived afresh from the state and hands out 0 for a hidden column, without
    // passing its share to the others. The stored weights must come out unchanged, since they are
    // what a column gets back when it is shown again.
    EXPECT_EQ(gg::graph_column_layout(g, k.lanes), k.layout);
    EXPECT_EQ(g.column_widths, k.stored) << "hiding leaves the stored weights";
  }
  // Showing a hidden column again gives it back its old share.
  cg::GitGraphState g;
  // Index 3 counts the graph as 0, so this is Author: the first call hides it and the second shows
  // it. Its fraction must be 0.086 again.
  cg::toggle_graph_column(g, 3);
  cg::toggle_graph_column(g, 3);
  EXPECT_EQ(gg::graph_column_layout(g, 1).fractions, defaults);

  // The last drawn text column has no handle; a handle moves against the next drawn column.
  const gg::GraphColumnLayout gap{120, {0.6F, 0, 0.1F, 0}};
  // Columns 1 and 3 have fraction 0 and are not drawn. From column 0 the search skips 1 and finds
  // 2; from 2 only the undrawn 3 is left, so there is no partner to drag against.
  EXPECT_EQ(gg::next_drawn_column(gap, 0), 2u);
  EXPECT_EQ(gg::next_drawn_column(gap, 2), std::nullopt);

  // Each input is the number of loaded rows and the row limit. When the rows reach the limit, the
  // list gets one more item for the load-more footer: 400 of 400 gives 401 items, while 399 of 400
  // means the history has ended and gives 399.
  const std::pair<std::pair<std::size_t, std::uint32_t>, std::size_t> counts[] = {
      {{400, 400}, 401}, {{399, 400}, 399}, {{0, 400}, 0}, {{800, 800}, 801}};
  for (const auto &[in, count] : counts)
    EXPECT_EQ(gg::graph_list_count(in.first, in.second), count) << in.first;

  // The matches are row numbers, and the count shows the selected row's place among them, counted
  // from one. Row 5 is the second of 2, 5 and 9, hence "2/3"; a selected row that is not in the
  // list counts as 0.
  const std::vector<std::size_t> matches{2, 5, 9};
  EXPECT_EQ(gg::search_count_text(matches, std::nullopt), "0/3");
  EXPECT_EQ(gg::search_count_text(matches, 4), "0/3") << "the selected row is not a match";
  EXPECT_EQ(gg::search_count_text(matches, 5), "2/3");
  EXPECT_EQ(gg::search_count_text({}, 5), "0/0");
}

// The detail's chips take the accent of the commit's lane, not of its colour key: a reused
// lane keeps one colour in the pane whatever branch runs in it.
TEST(GitGraphPage, TheDetailsLaneColourIsTheAccentOfItsLaneNumber) {
  // Fifteen accents of different hue, two more than the 13 in use, so a wrap at 13 can be told
  // from a wrap at the length of the list.
  gg::LaneAccents accents;
  for (int i = 0; i < 15; ++i)
    accents.push_back(gui::hsla(static_cast<float>(i) / 15.0F, 0.5F, 0.5F, 1));
  ui::git::GitColors c;
  c.text_accent = gui::hsla(0.9F, 1, 0.4F, 1);
  struct Case {
    const char *name;
    std::optional<std::size_t> selected;
    std::uint64_t lane, colour_key;
    std::size_t accents;
    gui::Hsla expected;
  };
  // The index is the lane modulo 13, or modulo the number of accents if there are fewer: lane 14
  // gives 14 % 13 = 1, and lane 7 with five accents gives 7 % 5 = 2. The colour key differs from
  // the lane in each case, so using it by mistake would show.
  const Case cases[] = {
      {"lane 2, colour key 5", 1, 2, 5, 15, accents[2]},
      {"lane past the 13 used accents wraps", 1, 14, 0, 15, accents[1]},
      {"five accents", 1, 7, 1, 5, accents[2]},
      {"no row selected", std::nullopt, 2, 5, 15, c.text_accent},
      {"selected row not laid out", 4, 2, 5, 15, c.text_accent},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    cg::GitPanelState git;
    // Lanes exist for rows 0 to 2 only. A selection of 4 points past them and must fall back to
    // the text accent instead of reading beyond the end.
    git.graph_lanes.resize(3);
    git.graph_lanes[1].lane = k.lane;
    git.graph_lanes[1].color = k.colour_key;
    git.graph_selected = k.selected;
    const gg::LaneAccents some(accents.begin(),
                               accents.begin() + static_cast<std::ptrdiff_t>(k.accents));
    EXPECT_EQ(gg::commit_lane_colour(git, some, c), k.expected);
  }
}

TEST(GitGraphPage, SearchHighlightsAndTheNoMatchColour) {
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;
  // Ranges are half open byte offsets into the subject: in "Fix Foo foo" the words start at 4 and
  // 8 and end at 7 and 11. The last argument asks for matching case, which leaves only the second.
  EXPECT_EQ(gg::subject_highlights("Fix Foo foo", "foo", false), (Ranges{{4, 7}, {8, 11}}));
  EXPECT_EQ(gg::subject_highlights("Fix Foo foo", "foo", true), (Ranges{{8, 11}}));
  // After a match the scan goes on from its end, so "aaaa" gives two ranges that touch and not
  // three that overlap.
  EXPECT_EQ(gg::subject_highlights("aaaa", "aa", false), (Ranges{{0, 2}, {2, 4}}));
  EXPECT_EQ(gg::subject_highlights("Straße", "STRA", false), (Ranges{{0, 4}}));

  // The no-match colour needs a finished search made for exactly what the field says now. The
  // steps below change one condition at a time, so their order matters: each builds on the state
  // the previous one left.
  cg::GitGraphState g;
  g.search_text = " nothing ";
  EXPECT_FALSE(gg::search_found_nothing(g)) << "no search made yet";
  g.search_query = "nothing";
  g.search_running = true;
  EXPECT_FALSE(gg::search_found_nothing(g)) << "still running";
  g.search_running = false;
  // The field still holds " nothing " with its spaces while the query is "nothing": the spaces at
  // the ends do not make it another search.
  EXPECT_TRUE(gg::search_found_nothing(g));
  g.match_case = true;
  EXPECT_FALSE(gg::search_found_nothing(g)) << "made without the case flag";
  g.match_case = false;
  g.search_text = "nothing more";
  EXPECT_FALSE(gg::search_found_nothing(g)) << "made for another text";
  g.search_text = "nothing";
  // The match set holds commit hashes and the match rows hold positions among loaded rows. A
  // commit that is not loaded yet is only in the set, and that already counts as found.
  g.search_match_set = {"c0ffee"};
  EXPECT_FALSE(gg::search_found_nothing(g)) << "matched a commit past the loaded rows";
  g.search_match_rows = {1};
  EXPECT_FALSE(gg::search_found_nothing(g));
}

TEST(GitGraphPage, DetailFilesFoldByTheirJoinedPaths) {
  const std::vector<::selvor::git::ChangedFileEntry> files = {{'M', "a/z.txt", std::nullopt},
                                                              {'A', "a/x/y.txt", std::nullopt},
                                                              {'D', "b.txt", std::nullopt}};
  // The tree view puts folders before files at each level, so the rows are not in the order of the
  // input: "a/z.txt" comes first in the list but becomes row 3, after folder x and its file.
  const auto entries = ::selvor::git::commit_file_rows(files, true);
  // a, x, y.txt, z.txt, b.txt
  using Row = gg::DetailFileRow;
  // Each visible row pairs its number in the full list with its folder path, which is empty for a
  // file. The paths are joined from the top, so folding "a/x" hides row 2 alone and folding "a"
  // hides rows 1 to 3. The kept numbers are the ones the drawn file ids carry.
  EXPECT_EQ(gg::visible_detail_rows(entries, {}),
            (std::vector<Row>{{0, "a"}, {1, "a/x"}, {2, {}}, {3, {}}, {4, {}}}));
  EXPECT_EQ(gg::visible_detail_rows(entries, {"a/x"}),
            (std::vector<Row>{{0, "a"}, {1, "a/x"}, {3, {}}, {4, {}}}));
  EXPECT_EQ(gg::visible_detail_rows(entries, {"a"}), (std::vector<Row>{{0, "a"}, {4, {}}}))
      << "the rows after a folded folder keep their numbers";
  EXPECT_EQ(gg::changed_files_text(0), "0 Changed Files");
  EXPECT_EQ(gg::changed_files_text(1), "1 Changed File");
  EXPECT_EQ(gg::changed_files_text(12), "12 Changed Files");
}

// The page drawn by the started program on a real repository.
struct PageWindow : GitPanelWindow {
  cg::GitPanelState &git() { return cg::panel(app()); }
  gui::TestWindow win() { return window.window(); }
  // Asks for a refresh and draws before reading, because the tests often change the state directly
  // and the last frame would still show the old one. An id that is not drawn gives "<missing>", so
  // a comparison fails with a readable message.
  std::string text(const std::string &id) {
    auto w = win();
    w.window().refresh();
    w.draw();
    return w.text_of(id).value_or("<missing>");
  }
  bool shown(const std::string &id) {
    auto w = win();
    w.window().refresh();
    w.draw();
    return w.find(id).has_value();
  }
  // Makes one commit per subject, oldest first, each rewriting a.txt and dated a minute after the
  // one before. The dates fix the order: three subjects are dated 0, 60 and 120 seconds after the
  // start, and the third becomes row 0.
  void commits(const std::vector<std::string> &subjects) {
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      repo.write("a.txt", subjects[i] + "\n");
      repo.commit(subjects[i], 1'700'000'000 + static_cast<std::int64_t>(i) * 60);
    }
  }
  void open_page() {
    cg::open_git_graph_page(app());
    refresh();
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the checks after a
  // key press still run.
  void keys(const std::string &k) { ASSERT_TRUE(win().keystrokes(k)) << k; }
};

TEST(GitGraphPage, PlaceholdersComeInTheirOrder) {
  PageWindow w;
  cg::open_git_graph_page(w.app());
  w.window.settle();
  EXPECT_EQ(w.text("git-graph-empty"), "No commits found") << "no repository";
  EXPECT_TRUE(w.shown("git-graph-search")) << "the search bar stands in every state";

  w.commits({"c1"});
  w.link(w.repo.root);
  // Put back by hand to reach the loading state. Drawing alone starts no read, so the state holds
  // until the refresh below.
  w.git().graph_loaded = false;
  EXPECT_EQ(w.text("git-graph-empty"), "Loading");
  EXPECT_TRUE(w.shown("git-graph-loading"));
  // The rows are still marked as not loaded here, so this also shows that an error takes
  // precedence over "Loading".
  w.git().graph.graph_error = "fatal: bad object";
  EXPECT_EQ(w.text("git-graph-empty"), "Error loading: fatal: bad object");
  w.git().graph.graph_error.reset();
  w.refresh();
  EXPECT_FALSE(w.shown("git-graph-empty"));
  EXPECT_TRUE(w.shown("git-graph-row-0"));
}

// A press on a ref chip shows its commit's changes, its row selected on the way; a right press
// still opens the commit's menu.
TEST(GitGraphPage, APressOnARefChipOpensItsCommit) {
  PageWindow w;
  w.commits({"first", "second"});
  // Both refs point at the older commit, which gives row 1 two chips; row 0 has the one for main.
  w.repo.run("git tag v1 HEAD~1 && git branch topic HEAD~1");
  w.link(w.repo.root);
  w.open_page();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  const std::string head = w.git().graph_rows[0].hash, older = w.git().graph_rows[1].hash;
  const auto &tabs = w.app().shell.tabs;
  struct Case {
    std::string chip, sha;
    std::size_t row;
  };
  const std::vector<Case> cases = {{"git-graph-chip-0-0", head, 0},
                                   {"git-graph-chip-1-0", older, 1},
                                   {"git-graph-chip-1-1", older, 1}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.chip);
    // The previous case left the diff page in front. It is closed and the graph shown again, and
    // the selection is cleared, so that the row selected afterwards can only come from this press.
    cg::close_project_diff_page(w.app());
    w.open_page();
    w.git().graph_selected.reset();
    ASSERT_TRUE(w.shown(k.chip));
    ASSERT_TRUE(w.win().click(k.chip));
    w.window.settle();
    EXPECT_EQ(w.git().graph_selected, k.row);
    ASSERT_TRUE(w.git().project_diff);
    EXPECT_EQ(w.git().project_diff->commit, k.sha);
    EXPECT_TRUE(tabs.project_diff_page_shown);
    EXPECT_FALSE(tabs.git_graph_page_shown);
  }

  cg::close_project_diff_page(w.app());
  w.open_page();
  ASSERT_TRUE(w.win().click("git-graph-chip-0-0", gui::MouseButton::right));
  w.window.settle();
  ASSERT_TRUE(w.git().commit_menu);
  EXPECT_EQ(w.git().commit_menu->ref_name, std::optional<std::string>("main"));
  EXPECT_FALSE(w.git().project_diff);
}

// The rows are read on their own: a status git cannot read (a broken index) leaves the page its
// rows and the panel its error.
TEST(GitGraphPage, TheRowsDoNotHangOnTheStatusRead) {
  PageWindow w;
  w.commits({"c1", "c2"});
  // Overwrites the index before the folder is linked, so the very first status read already fails
  // and no earlier status can stand in for it.
  w.repo.write(".git/index", "not an index\n");
  w.link(w.repo.root);
  ASSERT_FALSE(w.git().status);
  ASSERT_TRUE(w.git().notice_is_error);
  w.open_page();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  EXPECT_FALSE(w.git().status);
  EXPECT_FALSE(w.shown("git-graph-empty"));
  EXPECT_NE(w.text("git-graph-row-0").find("c2"), std::string::npos);
}

TEST(GitGraphPage, RowsShowTheirCellsAndTheDetailWaitsForItsRead) {
  PageWindow w;
  w.repo.write("dir/one.txt", "1\n2\n");
  w.repo.commit("first", 1'700'000'000);
  // Sets up the totals checked further down: this file gains two lines and loses one, and top.txt
  // gains one, so the commit adds 3 and removes 1.
  w.repo.write("dir/one.txt", "1\nTWO\n3\n");
  w.repo.write("top.txt", "t\n");
  w.repo.commit("second\n\nThe body.\nIts second line.", 1'700'000'100);
  w.repo.run("git tag v1 && git branch topic HEAD~1");
  w.link(w.repo.root);
  w.open_page();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  const std::string sha = w.git().graph_rows[0].hash;
  const std::string row0 = w.text("git-graph-row-0");
  for (const std::string &part :
       std::vector<std::string>{"main", "v1", "second", "Ada", sha.substr(0, 7)})
    EXPECT_NE(row0.find(part), std::string::npos) << part << " in " << row0;
  EXPECT_NE(w.text("git-graph-row-1").find("topic"), std::string::npos);
  EXPECT_TRUE(w.shown("git-graph-chip-0-0"));
  EXPECT_TRUE(w.shown("git-graph-chip-1-0")) << "the row is part of a chip's id";
  // A chip's name takes its row's text colour: muted until the row is selected.
  const auto chip_ink = [&](const std::string &name) {
    // Looks through the drawn scene for a piece of text that is exactly the given name and returns
    // the colour of its first run, or nothing if there is none. A row's longer text that merely
    // contains the name does not match.
    w.win().draw();
    for (const gui::TextPrimitive *t : w.win().window().scene().all<gui::TextPrimitive>())
      if (t->layout && t->layout->text() == name && !t->layout->runs().empty())
        return std::optional<gui::Hsla>(t->layout->runs().front().color);
    return std::optional<gui::Hsla>();
  };
  const auto colours = ui::git::git_colors(w.app());
  ASSERT_FALSE(w.git().graph_selected);
  EXPECT_EQ(chip_ink("topic"), colours.text_placeholder);
  cg::select_graph_row(w.app(), 1);
  EXPECT_EQ(chip_ink("topic"), colours.text);
  w.git().graph_selected.reset();
  EXPECT_EQ(w.win().find("git-graph-header-0")->size.height,
            w.win().find("git-graph-header-1")->size.height);
  EXPECT_TRUE(w.shown("git-graph-handle-2"));
  EXPECT_FALSE(w.shown("git-graph-handle-3")) << "the last column has no handle";

  ASSERT_TRUE(w.win().click("git-graph-row-1"));
  w.window.settle();
  ASSERT_TRUE(w.shown("git-graph-detail"));
  // A detail read for another commit is never shown: the pane waits for its own.
  w.git().graph_selected = 0;
  // The selection was moved without a press, so no read was started and the detail at hand belongs
  // to row 1. The pane stays away until the press below has read the commit of row 0.
  EXPECT_FALSE(w.shown("git-graph-detail"));
  ASSERT_TRUE(w.win().click("git-graph-row-0"));
  EXPECT_EQ(w.git().graph_selected, 0u);
  w.window.settle();
  ASSERT_TRUE(w.shown("git-graph-detail"));
  EXPECT_EQ(w.text("git-graph-detail-count"), "2 Changed Files");
  const std::string totals = w.text("git-graph-detail-totals");
  EXPECT_NE(totals.find('3'), std::string::npos) << totals;
  EXPECT_NE(totals.find('1'), std::string::npos) << totals;
  // The subject and the body lines are separate elements, and their texts are joined here without
  // a separator.
  EXPECT_EQ(w.text("git-graph-detail-message"), "secondThe body.Its second line.");
  // A text element draws a line feed as nothing: the body keeps one element per line.
  EXPECT_GE(w.win().find("git-graph-detail-body")->size.height, 2 * 14.0f);
  EXPECT_EQ(w.text("git-graph-detail-copy-email"), "ada@example.com");
  EXPECT_EQ(w.text("git-graph-detail-copy-sha"), sha);
  EXPECT_FALSE(w.shown("git-graph-detail-host")) << "no remote, no host button";
  EXPECT_EQ(w.text("git-graph-detail-file-0"), "dir");
  EXPECT_EQ(w.text("git-graph-detail-file-1"), "one.txt");
  // The tree rows are dir, one.txt and top.txt, numbered 0 to 2. Folding dir removes 1 and leaves
  // 2 with its number.
  ASSERT_TRUE(w.win().click("git-graph-detail-file-0"));
  EXPECT_FALSE(w.shown("git-graph-detail-file-1")) << "the folder folded";
  EXPECT_TRUE(w.shown("git-graph-detail-file-2")) << "the rows after it keep their numbers";
  ASSERT_TRUE(w.win().click("git-graph-detail-tree"));
  EXPECT_EQ(w.text("git-graph-detail-file-0"), "one.txtdir") << "the flat view: name, folder";

  // Copying the sha puts it on the clipboard and shows the check for two whole seconds.
  ASSERT_TRUE(w.win().click("git-graph-detail-copy-sha"));
  ASSERT_TRUE(w.window.test().platform().clipboard);
  EXPECT_EQ(w.window.test().platform().clipboard->text(), sha);
  // Measured from the instant stored with the copy, so the time the test itself takes plays no
  // part. The two seconds exclude their end: 1999 ms still shows the check and 2 s does not. The
  // name must match too, so the email's button stays unmarked.
  const auto at = w.git().graph.copied->second;
  EXPECT_TRUE(cg::copied_recently(w.git().graph, "sha", at + std::chrono::milliseconds(1999)));
  EXPECT_FALSE(cg::copied_recently(w.git().graph, "sha", at + std::chrono::seconds(2)));
  EXPECT_FALSE(cg::copied_recently(w.git().graph, "email", at));

  ASSERT_TRUE(w.win().click("git-graph-detail-close"));
  EXPECT_FALSE(w.git().graph_selected);
  EXPECT_FALSE(w.shown("git-graph-detail"));

  // The footer item once the rows fill the page size.
  w.git().graph.graph_limit = 2;
  EXPECT_EQ(w.text("git-graph-load-more"), "Load more commits");
  ASSERT_TRUE(w.win().click("git-graph-load-more"));
  // A press adds 400 to the limit: 2 + 400 = 402. Two rows no longer fill that, so the footer
  // goes.
  EXPECT_EQ(w.git().graph.graph_limit, 402u);
  w.window.settle();
  EXPECT_FALSE(w.shown("git-graph-load-more"));
}

// The press reads the next rows itself: no clock moves, so the poll's next tick never comes.
TEST(GitGraphPage, LoadMoreCommitsReadsAtOnce) {
  PageWindow w;
  w.commits({"c1", "c2", "c3"});
  w.link(w.repo.root);
  w.open_page();
  // The limit alone does not shorten rows already loaded; the refresh reads them again and leaves
  // two of the three.
  w.git().graph.graph_limit = 2;
  w.refresh();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  ASSERT_TRUE(w.win().click("git-graph-load-more"));
  w.window.test().run_until_parked();
  EXPECT_EQ(w.git().graph.graph_limit, 402u);
  EXPECT_EQ(w.git().graph_rows.size(), 3u);
  EXPECT_FALSE(w.shown("git-graph-load-more"));
}

TEST(GitGraphPage, SearchFromTheFieldStepsWrapsAndEscapeUndoesInOrder) {
  PageWindow w;
  w.commits({"Fix login", "add api", "fix logout", "docs", "FIX cache"});
  w.link(w.repo.root);
  w.open_page();
  // Rows: 0 "FIX cache", 1 "docs", 2 "fix logout", 3 "add api", 4 "Fix login".
  ASSERT_EQ(w.git().graph_rows.size(), 5u);
  EXPECT_EQ(w.text("git-graph-search-count"), "0/0");
  // Keys typed right after Tab, before any frame, land in the field.
  w.keys("tab");
  ASSERT_EQ(w.app().shell.focus.focused_field, field(FieldKind::GitGraphSearch));
  // Without matching case, "fix" is found in rows 0, 2 and 4. Enter selects the first of them, and
  // the steps that follow move through these three rows only.
  w.win().type_text("fix");
  w.keys("enter");
  w.window.settle();
  EXPECT_EQ(w.text("git-graph-search-count"), "1/3");
  EXPECT_EQ(w.git().graph_selected, 0u);
  w.keys("f3");
  w.keys("f3");
  EXPECT_EQ(w.text("git-graph-search-count"), "3/3");
  w.keys("f3");
  EXPECT_EQ(w.git().graph_selected, 0u) << "F3 wraps to the first match";
  w.keys("shift-f3");
  EXPECT_EQ(w.git().graph_selected, 4u) << "Shift+F3 wraps to the last";
  ASSERT_TRUE(w.win().click("git-graph-search-prev"));
  EXPECT_EQ(w.git().graph_selected, 2u);

  // A search that finds nothing: both numbers 0, the buttons dead.
  w.app().shell.field_texts[FieldKind::GitGraphSearch] = "no such words";
  w.keys("enter");
  w.window.settle();
  EXPECT_TRUE(gg::search_found_nothing(w.git().graph));
  EXPECT_EQ(w.text("git-graph-search-count"), "0/0");
  ASSERT_TRUE(w.win().click("git-graph-search-next"));
  EXPECT_EQ(w.git().graph_selected, 2u) << "no matches, nothing to step to";

  // Escape: in the field it closes the search; in the list it clears the selection first.
  w.keys("escape");
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitGraphSearch].empty());
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  EXPECT_EQ(w.git().graph_selected, 2u);
  w.app().shell.field_texts[FieldKind::GitGraphSearch] = "docs";
  // The field has lost the focus by now, so the search is marked open by hand. That puts Escape in
  // the list's order: the first press clears the selection and leaves the text, the second closes
  // the search.
  w.git().graph.search_open = true;
  w.keys("escape");
  EXPECT_FALSE(w.git().graph_selected);
  EXPECT_EQ(w.app().shell.field_texts[FieldKind::GitGraphSearch], "docs");
  w.keys("escape");
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitGraphSearch].empty());
}

TEST(GitGraphPage, TheColumnsMenuAndTheDividerDrags) {
  PageWindow w;
  w.commits({"c1", "c2"});
  w.link(w.repo.root);
  w.open_page();
  ASSERT_TRUE(w.win().click("git-graph-header", gui::MouseButton::right));
  ASSERT_EQ(w.text("git-graph-columns-menu"), "ColumnsGraphDescriptionDateAuthorCommit");
  // Date is header 1 among the text columns. With it gone, handle 0 has to trade width with column
  // 2, Author.
  ASSERT_TRUE(w.win().click("git-graph-col-date"));
  EXPECT_FALSE(w.shown("git-graph-columns-menu")) << "choosing an entry closes the menu";
  EXPECT_FALSE(w.shown("git-graph-header-1"));
  EXPECT_TRUE(w.shown("git-graph-handle-0")) << "Description now moves against Author";

  // A column drag through the page: the share moves, the total stays.
  const auto &g = w.git().graph;
  // Taken before the drag, over all four weights with the hidden one included, since a drag may
  // only shift width from one drawn column to another.
  const float total =
      g.column_widths[0] + g.column_widths[1] + g.column_widths[2] + g.column_widths[3];
  const gui::Bounds handle = *w.win().find("git-graph-handle-0");
  w.win().mouse_down(handle.center());
  w.win().mouse_move({handle.center().x + 40, handle.center().y}, gui::MouseButton::left);
  w.win().mouse_up({handle.center().x + 40, handle.center().y});
  EXPECT_GT(g.column_widths[0], defaults[0]);
  EXPECT_LT(g.column_widths[2], defaults[2]) << "the next drawn column gives the width";
  EXPECT_EQ(g.column_widths[1], defaults[1]) << "the hidden column keeps its share";
  EXPECT_NEAR(g.column_widths[0] + g.column_widths[1] + g.column_widths[2] + g.column_widths[3],
              total, 1e-5);
  EXPECT_EQ(g.drag.kind, cg::GraphDrag::Kind::none) << "the release ended the drag";

  // Out of the page, over the panel beside it, the drag still follows the pointer.
  const gui::Bounds page = *w.win().find("git-graph-page");
  // Makes sure there is room to the left of the page, so the pointer 10 px outside it is still
  // within the window.
  ASSERT_GT(page.origin.x, 20);
  const float before = g.column_widths[0];
  // Looked up again because the first drag moved the handle away from its old bounds.
  const gui::Bounds moved = *w.win().find("git-graph-handle-0");
  w.win().mouse_down(moved.center());
  w.win().mouse_move({page.origin.x - 10, moved.center().y}, gui::MouseButton::left);
  EXPECT_LT(g.column_widths[0], before);
  w.win().mouse_up({page.origin.x - 10, moved.center().y});
  EXPECT_EQ(g.drag.kind, cg::GraphDrag::Kind::none);

  // Path History leaves the Graph entry out.
  cg::open_path_history(w.app(), "a.txt");
  w.refresh();
  ASSERT_TRUE(w.win().click("git-graph-header", gui::MouseButton::right));
  EXPECT_EQ(w.text("git-graph-columns-menu"), "ColumnsDescriptionDateAuthorCommit");
  w.keys("escape");
  EXPECT_FALSE(w.shown("git-graph-columns-menu"));
}

// The detail pane's divider: a drag to the left widens the pane within 300 to 900 px; a double
// press puts it back to 300 and starts no drag, so the pointer moving on changes nothing.
TEST(GitGraphPage, TheDetailDividersDragAndDoublePress) {
  PageWindow w;
  w.commits({"c1", "c2"});
  w.link(w.repo.root);
  w.open_page();
  ASSERT_TRUE(w.win().click("git-graph-row-0"));
  w.window.settle();
  ASSERT_TRUE(w.shown("git-graph-detail"));
  const auto &g = w.git().graph;
  ASSERT_EQ(g.detail_width, 300);
  const gui::Point at = w.win().find("git-graph-detail-handle")->center();
  w.win().mouse_down(at);
  w.win().mouse_move({at.x - 120, at.y}, gui::MouseButton::left);
  w.win().mouse_up({at.x - 120, at.y});
  // The pane lies to the right of its divider, so moving left by 120 px adds 120: 300 + 120 = 420.
  // The next drag would add another 1880 and is held at 900.
  EXPECT_FLOAT_EQ(g.detail_width, 420);
  w.win().mouse_down({at.x - 120, at.y});
  w.win().mouse_move({at.x - 2'000, at.y}, gui::MouseButton::left);
  w.win().mouse_up({at.x - 2'000, at.y});
  EXPECT_FLOAT_EQ(g.detail_width, 900) << "never wider than 900";
  ASSERT_TRUE(w.shown("git-graph-detail"));

  // The pane is now 900 px wide, so the divider is somewhere else than before. The last argument
  // of the presses is the click count; the second press with a count of 2 is what makes it a
  // double press.
  const gui::Point handle = w.win().find("git-graph-detail-handle")->center();
  w.win().mouse_down(handle, gui::MouseButton::left, 1);
  w.win().mouse_up(handle, gui::MouseButton::left, 1);
  w.win().mouse_down(handle, gui::MouseButton::left, 2);
  EXPECT_FLOAT_EQ(g.detail_width, 300);
  EXPECT_EQ(g.drag.kind, cg::GraphDrag::Kind::none) << "a double press is no drag";
  // Had the double press started a drag, these 200 px would have widened the pane to 500.
  w.win().mouse_move({handle.x - 200, handle.y}, gui::MouseButton::left);
  w.win().mouse_up({handle.x - 200, handle.y}, gui::MouseButton::left, 2);
  EXPECT_FLOAT_EQ(g.detail_width, 300);
  EXPECT_TRUE(w.shown("git-graph-detail"));
}

TEST(GitGraphPage, TheKeysOfTheGitMenusWalkTheColumnsMenu) {
  PageWindow w;
  w.commits({"c1", "c2"});
  w.link(w.repo.root);
  w.open_page();
  // With the panel open beside the page and with it closed.
  for (const bool panel_open : {true, false}) {
    SCOPED_TRACE(panel_open ? "panel open" : "panel closed");
    w.git().panel_open = panel_open;
    // The first pass leaves Description hidden, so each pass starts again with all columns shown.
    w.git().graph.visible_columns = {true, true, true, true, true};
    ASSERT_TRUE(w.win().click("git-graph-header", gui::MouseButton::right));
    ASSERT_TRUE(w.shown("git-graph-columns-menu"));
    // The first Down lights Graph and the second Description, so Enter toggles flag 1.
    w.keys("down");
    w.keys("down");
    w.keys("enter");
    EXPECT_FALSE(w.shown("git-graph-columns-menu")) << "Enter closes the menu";
    EXPECT_FALSE(w.git().graph.visible_columns[1]) << "the second entry, Description, is hidden";
    ASSERT_TRUE(w.win().click("git-graph-header", gui::MouseButton::right));
    w.keys("end");
    w.keys("enter");
    EXPECT_FALSE(w.git().graph.visible_columns[4]) << "End lit the last entry, Commit";
    ASSERT_TRUE(w.win().click("git-graph-header", gui::MouseButton::right));
    // Home goes to Graph and Up wraps round to Commit, which the step before has hidden; Enter
    // therefore shows it again, and Graph stays as it was.
    w.keys("home");
    w.keys("up");
    w.keys("enter");
    EXPECT_TRUE(w.git().graph.visible_columns[4]) << "Up from the first entry wraps to Commit";
    EXPECT_TRUE(w.git().graph.visible_columns[0]);
  }
}

TEST(GitGraphPage, OpeningShowingAndClosingTheTab) {
  PageWindow w;
  w.commits({"c1", "c2"});
  w.link(w.repo.root);
  cg::show_git_graph_page(w.app());
  EXPECT_FALSE(w.app().shell.tabs.git_graph_tab_open) << "showing a closed tab does nothing";

  // Three things that would lie over the page or keep the keyboard from it: the settings page, an
  // open menu and a focused field. Opening the page has to clear them all.
  w.app().shell.overlays.settings_open = true;
  w.app().shell.menus.app_menu_open = true;
  shell::focus_field(w.app().shell, field(FieldKind::SettingsSearch));
  w.open_page();
  EXPECT_TRUE(w.app().shell.tabs.git_graph_page_shown);
  EXPECT_FALSE(w.app().shell.overlays.settings_open) << "the settings page is left";
  EXPECT_FALSE(w.app().shell.menus.app_menu_open) << "overlays are dismissed";
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  EXPECT_TRUE(w.shown("git-graph-row-1"));

  // Moves the selection, the limit and the search away from their starting values, so that the
  // checks after closing show a real reset; the limit, for one, goes from 800 back to 400.
  cg::select_graph_row(w.app(), 1);
  w.git().graph.graph_limit = 800;
  w.app().shell.field_texts[FieldKind::GitGraphSearch] = "c";
  w.git().graph.search_text = "c";
  const auto generation = w.git().graph_generation;
  cg::close_git_graph_page(w.app());
  EXPECT_FALSE(w.app().shell.tabs.git_graph_tab_open);
  EXPECT_FALSE(w.git().graph_selected);
  EXPECT_FALSE(w.git().graph.commit_detail);
  EXPECT_EQ(w.git().graph.graph_limit, 400u);
  EXPECT_TRUE(w.git().graph.search_text.empty());
  EXPECT_TRUE(w.app().shell.field_texts[FieldKind::GitGraphSearch].empty());
  EXPECT_EQ(w.git().graph_generation, generation + 1);
  w.window.settle();
  EXPECT_FALSE(w.shown("git-graph"));
}

TEST(GitGraphPage, CtrlShiftCCopiesTheSelectedShaAndCtrlCClearsTheSelection) {
  PageWindow w;
  w.commits({"one", "two"});
  w.link(w.repo.root);
  w.open_page();
  ASSERT_EQ(w.git().graph_rows.size(), 2u);
  // A reference to the platform's clipboard slot and not a copy, so it shows what is copied later
  // in the test.
  auto &clip = w.window.test().platform().clipboard;
  // With nothing selected, Down selects the first row.
  w.keys("down");
  ASSERT_EQ(w.git().graph_selected, 0u);
  w.keys("ctrl-shift-c");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->texts.front(), w.git().graph_rows[0].hash);
  EXPECT_EQ(w.git().graph_selected, 0u) << "copying keeps the selection";
  w.keys("ctrl-c");
  EXPECT_FALSE(w.git().graph_selected);
}

} // namespace
} // namespace selvor::testing
