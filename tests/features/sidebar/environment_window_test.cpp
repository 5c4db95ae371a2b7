// The environment chosen in the real window is the one its chip and panel show, also after a
// restart.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(EnvironmentWindow, TheChosenEnvironmentIsShownOnTheChipAndInThePanel) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_choice.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A long value keeps its row a one-line pill until it is edited; then the row shows all of it,
// and no row's frame cuts through its cells.
TEST(EnvironmentWindow, ALongValueShowsWhollyOnlyWhileEdited) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  std::string path;
  for (int i = 0; i < 40; ++i)
    path += "/segment" + std::to_string(i);
  std::ofstream(collection / "environments/Local.yml", std::ios::app)
      << "  - name: k\n    value: https://example.test" << path << "\n";
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_long_value.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The name field of the environment panel renames the environment once the name is committed
// (Enter, or the field left), never through the names typed on the way: in a git copy of a
// collection the file moves (git sees one rename and nothing else), an empty name is refused and
// the field shows the kept name again, and the new name is there after a restart.
TEST(EnvironmentWindow, TheNameFieldRenamesTheEnvironmentAndItsFile) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  const std::string git = "git -C " + collection.string() +
                          " -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
  ASSERT_EQ(
      support::run_command(git + "init -q && " + git + "add -A && " + git + "commit -qm fixture")
          .status,
      0);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_rename.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  EXPECT_EQ(support::run_command(git + "add -A && " + git + "status --porcelain").out,
            "R  environments/Local.yml -> environments/Staging.yml\n");
}

// A row added to one list after another list was shown holds only what is typed into it: its
// key's input does not start from the other list's row of the same place.
TEST(EnvironmentWindow, ARowAddedAfterAnotherListHoldsOnlyWhatIsTyped) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_new_row.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Lines pasted from the system clipboard into a request variable become rows in the real
// window, and the session saved for the tab holds them.
TEST(EnvironmentWindow, LinesPastedIntoARequestVariableAreSavedAsRows) {
  support::TempDir dir;
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/request_var_paste.json", dir.path(), "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  bool saved = false;
  for (const auto &e : fs::directory_iterator(dir.path() / "data" / "local" / "sessions"))
    saved = saved || support::read_text_file(e.path()).find("REGION") != std::string::npos;
  EXPECT_TRUE(saved);
}

// Under the pointer a long request label ends before the row's delete button: its faded end
// shows beside the button, not under it.
TEST(SidebarWindow, AHoveredLongLabelEndsBeforeTheDeleteButton) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
               "opencollection/NaomiMiyake__restful-booker-bruno",
           collection, fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/sidebar_long_label_hover.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// In the real window a wheel over a list too short to scroll takes the hover card away too:
// the card never stays over rows the wheel was turned on. Three requests, one of them with a
// label too long for its row, so that its card shows.
TEST(SidebarWindow, TheWheelOverAListThatCannotScrollHidesTheHoverCard) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  std::ofstream(collection / "ledger.yml")
      << "info:\n  name: Monthly ledger export for every accountant of the firm\n  type: http\n"
         "  seq: 3\n\nhttp:\n  method: GET\n"
         "  url: \"http://127.0.0.1:9/v1/accounts/ledger/exports/monthly/accountants\"\n";
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/sidebar_wheel_hides_card.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A variable's name typed long and shortened again is shown from its first character: the
// name field's scroll offset goes back to 0 once the name fits.
TEST(EnvironmentWindow, AShortenedNameIsShownFromItsFirstCharacter) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_name_scroll.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// With two collections open, the environment panel shows the collection of the active
// request: its picker, its variables and the chips follow a change of request.
TEST(EnvironmentWindow, ThePanelFollowsTheActiveRequestsCollection) {
  support::TempDir dir;
  auto collection = dir.path() / "collection", other = dir.path() / "other";
  const fs::path fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";
  fs::copy(fixtures / "usebruno__bruno", collection, fs::copy_options::recursive);
  fs::copy(fixtures / "DEFRA__waste-regulator-case-management", other, fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/environment_follows_request.json", dir.path(),
      " --var COLLECTION=" + collection.string() + " --var OTHER=" + other.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// The status line's "Environment: Local" goes when a request of a collection without that
// environment comes to the front, and does not come back with the first collection; neither
// git copy is written.
TEST(EnvironmentWindow, TheWordOnAChoiceGoesWithACollectionThatLacksIt) {
  support::TempDir dir;
  const auto collection =
      selvor::testing::committed_fixture_copy("usebruno__bruno", dir.path() / "collection");
  const auto other = selvor::testing::committed_fixture_copy(
      "DEFRA__waste-regulator-case-management", dir.path() / "other");
  ASSERT_FALSE(collection.empty() || other.empty());
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/environment_word_follows_request.json", dir.path(),
      " --var COLLECTION=" + collection.string() + " --var OTHER=" + other.string());
  selvor::testing::keep_shots(dir.path(), "environment_word");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Tab in a variable's name moves to its value and on to the next row's name, as in the header
// rows: the name and the value are written apart. The value is matched without its quoting:
// a save of a half-typed "http://127.0.0.1:" quotes it, and a quoted value stays quoted.
TEST(EnvironmentWindow, TabMovesFromANameToItsValueAndOnToTheNextRow) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_tab_row.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Create in the switcher makes one environment, in the tier its create row names: a file of
// the collection and no workspace environment beside it.
TEST(EnvironmentWindow, CreateMakesOneEnvironmentInTheNamedTier) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_create_one.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  // No workspace environment of that name was written.
  for (const auto &e : fs::recursive_directory_iterator(dir.path() / "data" / "profile"))
    if (e.is_regular_file()) {
      const std::string text = support::read_text_file(e.path());
      EXPECT_EQ(text.find("Staging"), std::string::npos) << e.path() << "\n" << text;
    }
}

// While a search holds, the folders on the way to a matching request are open; cleared, the
// tree is as it was.
TEST(EnvironmentWindow, ASidebarSearchOpensTheFoldersToItsMatches) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/sidebar_search_opens.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Opening a pop-up over another closes the one under it, so that the keys go where they are
// seen; one Escape closes what is on top.
TEST(EnvironmentWindow, APopUpOpenedOverAnotherReplacesIt) {
  auto r = selvor::testing::run_window_check("popups_one_at_a_time.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A press on a placeholder that resolves nowhere offers places to add it; Escape closes that
// list and leaves the environment panel under it open.
TEST(EnvironmentWindow, EscapeClosesThePlaceholderListBeforeThePanel) {
  auto r = selvor::testing::run_window_check("environment_placeholder_escape.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A click on a row opens its request; Escape closes the delete question before the environment
// panel under it, and the next Escape the panel.
TEST(EnvironmentWindow, EscapeClosesTheDeleteQuestionBeforeThePanelBehindIt) {
  auto r = selvor::testing::run_window_check("sidebar_delete_escape.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// Tab past the last cell of a row list (an environment's variables, a request's headers) gives
// a new row of that list, never the URL field with its text selected for the next keys to
// replace: the request file keeps its URL.
TEST(EnvironmentWindow, TabPastTheLastCellOfAListStaysInTheList) {
  auto r = selvor::testing::run_window_check("tab_stays_in_list.json");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

// A value typed key by key into a linked environment file is quoted only while its text needs
// it: the half-typed "http:" saved on the way is quoted, the URL it becomes is written plain.
TEST(EnvironmentWindow, ATypedValueIsQuotedOnlyWhileItNeedsIt) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/environment_value_quotes.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
