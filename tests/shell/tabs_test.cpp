/*
 * Drives the shell's tab operations on in-memory state and checks what stands in the strip, which
 * tab is active, and what follows a tab: focus, status notice, panels, response view and scroll. A
 * test builds a Fixture, whose recording services own the state and log calls such as "cancel" and
 * "prepare" that tests count afterwards. Operations take the state directly, so tests also set up
 * situations by writing its fields. Order matters within a test: ids come from running counters,
 * so "request-tab-3" means the third tab created in that fixture, not the third in the strip.
 */
#include "domain/documents/session_document.h"
#include "features/request/request.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/status_texts.h"
#include "shell/tabs.h"
#include "tests/shell/recording_services.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::shell {
namespace {

using testing::RecordingServices;

// Request and runner tabs are told apart by their id; the other kinds are named by a fixed word
// that the expected strings below use.
std::string key_text(const TabKey &k) {
  switch (k.kind) {
  case TabKind::request:
  case TabKind::runner:
    return k.id;
  case TabKind::extensions:
    return "ext";
  case TabKind::uncommitted_changes:
    return "diff";
  case TabKind::git_graph:
    return "graph";
  case TabKind::none:
    break;
  }
  return "none";
}

// Joins the keys in strip order with single spaces and none at the ends, so an empty strip gives
// "" and can be compared with one literal.
std::string strip(const ShellState &s) {
  std::string out;
  for (auto &k : tab_strip_order(s))
    out += (out.empty() ? "" : " ") + key_text(k);
  return out;
}

// The services must be declared before the reference: members are initialised in declaration
// order, and the reference is bound to state that the services hold.
struct Fixture {
  RecordingServices seams;
  ShellState &s = seams.state();
  // Ids count up from request-tab-1 and the tab opened last ends up active, so open(3) leaves
  // request-tab-3 active.
  void open(int n) {
    for (int i = 0; i < n; ++i)
      new_request_tab(s);
  }
  // Puts a runner tab straight into the state without activating it or advancing
  // runner_tab_counter; the active tab stays as it was. The slot counts request tabs: slot 1
  // stands after the first one, and runners with the same slot keep the order they were added in.
  void runner(std::string id, std::uint64_t slot, std::vector<std::string> opened = {}) {
    RunnerTab tab;
    tab.id = std::move(id);
    tab.strip_index = slot;
    tab.opened_request_tab_ids = std::move(opened);
    s.tabs.runner_tabs.push_back(std::move(tab));
  }
};

// The last two strings are expected results: the whole strip as strip() writes it, and the active
// tab as key_text() writes it.
struct TabCase {
  const char *name;
  std::function<void(Fixture &)> act;
  const char *strip;
  const char *active;
};

TEST(Tabs, StripOrderAndActiveTabAfterEachOperation) {
  const TabCase cases[] = {
      {"the first tab of a fresh window", [](Fixture &f) { f.open(1); }, "request-tab-1",
       "request-tab-1"},
      {"closing the only tab keeps its id and shows no tab",
       [](Fixture &f) {
         f.open(1);
         close_tab(f.s, "request-tab-1");
       },
       "", "none"},
      {"closing the only tab shows the last runner tab",
       [](Fixture &f) {
         // The runner at slot 0 would stand before the request tab and the one at slot 1 after it;
         // with no request tab left, both remain in that order and the later one is shown.
         f.open(1);
         f.runner("runner-tab-1", 0);
         f.runner("runner-tab-2", 1);
         close_tab(f.s, "request-tab-1");
       },
       "runner-tab-1 runner-tab-2", "runner-tab-2"},
      {"closing the active last tab activates its left neighbour",
       [](Fixture &f) {
         f.open(3);
         close_tab(f.s, "request-tab-3");
       },
       "request-tab-1 request-tab-2", "request-tab-2"},
      {"closing another active tab activates its right neighbour",
       [](Fixture &f) {
         f.open(3);
         // Opening left request-tab-3 active, so the middle tab has to be activated first;
         // otherwise this would be the inactive case below.
         activate_request_tab(f.s, "request-tab-2");
         close_tab(f.s, "request-tab-2");
       },
       "request-tab-1 request-tab-3", "request-tab-3"},
      {"closing an inactive tab keeps the active one",
       [](Fixture &f) {
         f.open(3);
         close_tab(f.s, "request-tab-1");
       },
       "request-tab-2 request-tab-3", "request-tab-3"},
      {"closing a tab shows the runner tab it was opened from",
       [](Fixture &f) {
         f.open(2);
         f.runner("runner-tab-1", 1);
         // This runner lists request-tab-2 as opened from it, which outranks the left neighbour,
         // request-tab-1, that closing the last tab would otherwise show. The first runner lists
         // nothing and is passed over.
         f.runner("runner-tab-2", 1, {"request-tab-2"});
         close_tab(f.s, "request-tab-2");
       },
       "request-tab-1 runner-tab-1 runner-tab-2", "runner-tab-2"},
      {"cycling back from the first tab reaches the Git Graph tab",
       [](Fixture &f) {
         f.open(2);
         f.s.tabs.git_graph_tab_open = true;
         activate_request_tab(f.s, "request-tab-1");
         // The strip has three entries here, so one step back from index 0 wraps to index 2, the
         // Git Graph tab: cycling covers the special tabs too.
         cycle_tab(f.s, -1);
       },
       "request-tab-1 request-tab-2 graph", "graph"},
      {"cycling forward from the last tab wraps to the first",
       [](Fixture &f) {
         f.open(3);
         cycle_tab(f.s, 1);
       },
       "request-tab-1 request-tab-2 request-tab-3", "request-tab-1"},
      {"cycling with one tab does nothing",
       [](Fixture &f) {
         f.open(1);
         cycle_tab(f.s, 1);
       },
       "request-tab-1", "request-tab-1"},
      {"moving the last tab right does nothing",
       [](Fixture &f) {
         f.open(2);
         move_active_tab(f.s, 1);
       },
       "request-tab-1 request-tab-2", "request-tab-2"},
      {"moving the first tab left does nothing",
       [](Fixture &f) {
         f.open(2);
         activate_request_tab(f.s, "request-tab-1");
         move_active_tab(f.s, -1);
       },
       "request-tab-1 request-tab-2", "request-tab-1"},
      {"moving a tab left swaps it with its neighbour",
       [](Fixture &f) {
         f.open(3);
         move_active_tab(f.s, -1);
       },
       "request-tab-1 request-tab-3 request-tab-2", "request-tab-3"},
      {"a runner tab whose slot is past the end stands after the last request tab",
       [](Fixture &f) {
         f.open(2);
         // Slot 9 with two request tabs acts as slot 2. The active tab stays request-tab-2, since
         // adding the runner this way activates nothing.
         f.runner("runner-tab-1", 9);
       },
       "request-tab-1 request-tab-2 runner-tab-1", "request-tab-2"},
      {"the Extensions tab opened after runner 3 stands before runner 4",
       [](Fixture &f) {
         f.open(1);
         for (int i = 1; i <= 4; ++i)
           f.runner("runner-tab-" + std::to_string(i), 1);
         f.s.tabs.extensions_tab_open = true;
         // The four runners and the Extensions tab share slot 1, so the slot alone cannot order
         // them. The mark of 3 settles it: runners numbered 1 to 3 stand before the Extensions tab
         // and number 4 after it.
         f.s.tabs.extensions_tab_slot = 1;
         f.s.tabs.extensions_tab_runner_mark = 3;
       },
       "request-tab-1 runner-tab-1 runner-tab-2 runner-tab-3 ext runner-tab-4", "request-tab-1"},
      {"a runner id of another form never takes the Extensions tab before it",
       [](Fixture &f) {
         f.open(1);
         // The id has no number to compare with the mark, and the Extensions tab's slot and mark
         // keep their defaults. Such a runner stays ahead of the Extensions tab.
         f.runner("runner-tab-x", 0);
         f.s.tabs.extensions_tab_open = true;
       },
       "runner-tab-x ext request-tab-1", "request-tab-1"},
      {"the special tabs stand last: project diff, then Git Graph",
       [](Fixture &f) {
         f.open(1);
         // The project diff tab is switched on through the services rather than through a field of
         // the tab state, as the Git Graph tab is.
         f.seams.project_diff = true;
         f.s.tabs.git_graph_tab_open = true;
         // The index counts from 0 over the whole strip, so 1 is the diff tab here, not the first
         // request tab.
         select_tab_by_index(f.s, 1);
       },
       "request-tab-1 diff graph", "diff"},
      {"duplicating inserts the copy after the active tab",
       [](Fixture &f) {
         f.open(2);
         activate_request_tab(f.s, "request-tab-1");
         // The copy takes the next id, 3, although it stands second in the strip, and it becomes
         // the active tab.
         duplicate_active_tab(f.s);
       },
       "request-tab-1 request-tab-3 request-tab-2", "request-tab-3"},
      {"switching to the last tab",
       [](Fixture &f) {
         f.open(3);
         activate_request_tab(f.s, "request-tab-1");
         switch_to_last_tab(f.s);
       },
       "request-tab-1 request-tab-2 request-tab-3", "request-tab-3"},
  };
  for (const auto &c : cases) {
    // A fresh fixture restarts the id counters, which the expected ids depend on.
    Fixture f;
    c.act(f);
    EXPECT_EQ(strip(f.s), c.strip) << c.name;
    EXPECT_EQ(key_text(active_tab_key(f.s)), c.active) << c.name;
  }
}

// A notice about one tab does not follow the user to another, be it opened, duplicated,
// reopened or switched to; a failure stays on screen, and staying on the same tab keeps the
// notice.
TEST(Tabs, SwitchingTabsLeavesANoticeBehindButKeepsAFailure) {
  struct Case {
    const char *name;
    bool error;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the state
    // through the fixture passed in.
    void (*act)(Fixture &);
    const char *want; // empty: the idle text
  };
  const Case cases[] = {
      {"a notice of the tab left behind", false,
       [](Fixture &f) { activate_request_tab(f.s, "request-tab-1"); }, ""},
      {"a failure", true, [](Fixture &f) { activate_request_tab(f.s, "request-tab-1"); },
       "Could not save the request"},
      {"the same tab again", false, [](Fixture &f) { activate_request_tab(f.s, "request-tab-2"); },
       "Could not save the request"},
      {"a new tab", false, [](Fixture &f) { new_request_tab(f.s); }, ""},
      {"a failure, then a new tab", true, [](Fixture &f) { new_request_tab(f.s); },
       "Could not save the request"},
      {"a duplicated tab", false, [](Fixture &f) { duplicate_active_tab(f.s); }, ""},
      {"a reopened tab", false,
       [](Fixture &f) {
         close_tab(f.s, "request-tab-1");
         // The notice is set again after the close, so that the result depends on the reopening
         // alone.
         set_status(f.seams.app(), "Could not save the request", false);
         // An ASSERT needs a function returning void, which this lambda is. A failure leaves only
         // the lambda, and the loop still makes its check.
         ASSERT_TRUE(reopen_last_closed_tab(f.s));
       },
       ""},
  };
  for (const Case &c : cases) {
    Fixture f;
    // Leaves request-tab-2 active, so activating request-tab-1 is a switch while activating
    // request-tab-2 stays on the same tab.
    f.open(2);
    set_status(f.seams.app(), "Could not save the request", c.error);
    c.act(f);
    EXPECT_EQ(f.seams.app().status_message,
              *c.want ? std::string(c.want) : layout::idle_status_text())
        << c.name;
  }
}

TEST(Tabs, ClosingTheOnlyTabKeepsItsIdAndDropsTheFocus) {
  Fixture f;
  f.open(1);
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::Url));
  close_tab(f.s, "request-tab-1");
  // The active id outlives its tab, so a non-empty id does not prove that a request tab is open.
  // active_tab_key reports none in this state, as the table above checks.
  EXPECT_EQ(f.s.tabs.active_request_tab_id, "request-tab-1");
  EXPECT_TRUE(f.s.focus.focused_field.is_none());
  // Closing a tab also asks the services to cancel its request, exactly once.
  EXPECT_EQ(f.seams.count("cancel request-tab-1"), 1u);
}

TEST(Tabs, ClosingTheActiveTabBehindTheGitGraphPageKeepsThePageAndTheFocus) {
  Fixture f;
  f.open(2);
  f.s.tabs.git_graph_tab_open = true;
  focus_field(f.s, field(FieldKind::GitGraphSearch));
  activate_tab(f.s, TabKey::of(TabKind::git_graph));
  close_tab(f.s, "request-tab-2");
  // The active request tab and the tab on screen are tracked apart: underneath, the active id
  // moves from request-tab-2 to its neighbour, while the page on top and its search field are left
  // alone.
  EXPECT_EQ(f.s.tabs.active_request_tab_id, "request-tab-1");
  EXPECT_EQ(active_tab_key(f.s), TabKey::of(TabKind::git_graph));
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::GitGraphSearch));
}

TEST(Tabs, OnlyTheLastTenClosedTabsComeBackNewestFirstUnderNewIds) {
  Fixture f;
  f.open(12);
  for (int i = 0; i < 12; ++i)
    f.s.tabs.request_tabs[static_cast<size_t>(i)].request.url = "https://x/" + std::to_string(i);
  // Closing at the front puts the tabs away in the order 0 to 11. With room for ten, the entries
  // for 0 and 1 are dropped, and reopening yields 11 down to 2.
  while (!f.s.tabs.request_tabs.empty())
    close_tab(f.s, f.s.tabs.request_tabs.front().id);
  std::vector<std::string> urls;
  // Each was closed at the front, so each comes back there.
  while (reopen_last_closed_tab(f.s))
    urls.push_back(f.s.tabs.request_tabs.front().request.url);
  // Must stop the test on failure, since front() and back() on an empty vector are undefined.
  ASSERT_EQ(urls.size(), 10u);
  EXPECT_EQ(urls.front(), "https://x/11");
  EXPECT_EQ(urls.back(), "https://x/2");
  // Twelve ids were used, so the first tab reopened gets 13 and the tenth gets 22. Later ones are
  // inserted before it, which leaves 13 at the back.
  EXPECT_EQ(f.s.tabs.request_tabs.back().id, "request-tab-13");
  EXPECT_EQ(f.s.tabs.active_request_tab_id, "request-tab-22");
  EXPECT_FALSE(reopen_last_closed_tab(f.s));
}

TEST(Tabs, ReopeningARunnerTabGivesItANewIdAndKeepsOnlyOpenTabs) {
  Fixture f;
  f.open(2);
  RunnerTab closed;
  closed.id = "runner-tab-1";
  closed.strip_index = 7;
  closed.opened_request_tab_ids = {"request-tab-1", "request-tab-9"};
  // An entry carries either a request tab or a runner tab; the empty first argument marks this one
  // as a runner's.
  remember_closed_tab(f.s, std::nullopt, std::move(closed));
  // The counter is set by hand because this runner never went through the code that numbers them;
  // the reopened tab then takes 4 + 1 = 5 instead of its old id.
  f.s.tabs.runner_tab_counter = 4;
  ASSERT_TRUE(reopen_last_closed_tab(f.s));
  ASSERT_EQ(f.s.tabs.runner_tabs.size(), 1u);
  const RunnerTab &r = f.s.tabs.runner_tabs[0];
  EXPECT_EQ(r.id, "runner-tab-5");
  // The stored slot, 7, is cut to the number of open request tabs, 2. Below, request-tab-9 is
  // dropped from the opened ids because no such tab is open.
  EXPECT_EQ(r.strip_index, 2u);
  EXPECT_EQ(r.opened_request_tab_ids, std::vector<std::string>{"request-tab-1"});
  EXPECT_EQ(key_text(active_tab_key(f.s)), "runner-tab-5");
}

// A reopened tab comes back where it stood, also after other tabs closed behind it; one whose
// place is gone comes back at the end.
TEST(Tabs, AReopenedTabComesBackWhereItStood) {
  Fixture f;
  f.open(4);
  auto urls = [&] {
    std::string out;
    for (const auto &t : f.s.tabs.request_tabs)
      out += t.request.url + " ";
    return out;
  };
  for (int i = 0; i < 4; ++i)
    f.s.tabs.request_tabs[static_cast<size_t>(i)].request.url = std::string(1, char('a' + i));
  // The places remembered are those at the time of closing: b at 1, then d at 2 in "a c d", then c
  // at 1 in "a c". Undoing them newest first inserts c at 1, d at 2 and b at 1, which rebuilds "a
  // b c d".
  close_tab(f.s, "request-tab-2");
  close_tab(f.s, "request-tab-4");
  close_tab(f.s, "request-tab-3");
  EXPECT_EQ(urls(), "a ");
  ASSERT_TRUE(reopen_last_closed_tab(f.s));
  EXPECT_EQ(urls(), "a c ");
  ASSERT_TRUE(reopen_last_closed_tab(f.s));
  EXPECT_EQ(urls(), "a c d ");
  ASSERT_TRUE(reopen_last_closed_tab(f.s));
  EXPECT_EQ(urls(), "a b c d ");
  // The reopened tab is active under its new id, so it is looked up by place rather than as
  // request-tab-2.
  EXPECT_EQ(f.s.tabs.request_tabs[1].id, f.s.tabs.active_request_tab_id);
}

// Each tab shows the request and response panels it was left on; a new tab opens on Params and
// Body; a closed tab brought back shows its own; a restored session gives each tab its own
// request panel, and a session written before tabs kept theirs gives every tab the window's one
// panel; every restored tab opens on the session's response panel.
TEST(Tabs, EachTabKeepsItsOwnRequestPanel) {
  Fixture f;
  SelvorApp &app = f.seams.app();
  // The request panel is chosen through its setter, but the response panel is written as a plain
  // field. Its value can therefore reach the tab only when the tab is left.
  auto pick = [&](std::uint8_t panel, ResponsePanelTab response) {
    select_request_panel(f.s, panel, 0);
    app.response_panel = response;
  };
  f.open(1);
  pick(request_panel_body, ResponsePanelTab::tests);
  f.open(1);
  EXPECT_EQ(f.s.menus.request_panel, request_panel_params);
  EXPECT_EQ(app.response_panel, ResponsePanelTab::body);
  pick(request_panel_headers, ResponsePanelTab::headers);
  // std::function is needed here because the actions capture the fixture and pick.
  struct Step {
    const char *what;
    std::function<void()> act;
    std::uint8_t shown;
    ResponsePanelTab response;
  };
  // The steps build on each other and must run in this order: closing the third tab relies on the
  // second having been active before it, and reopening relies on that close.
  const Step steps[] = {
      {"back to the first", [&] { activate_request_tab(f.s, "request-tab-1"); }, request_panel_body,
       ResponsePanelTab::tests},
      {"to the second", [&] { activate_request_tab(f.s, "request-tab-2"); }, request_panel_headers,
       ResponsePanelTab::headers},
      {"a third, new", [&] { f.open(1); }, request_panel_params, ResponsePanelTab::body},
      {"the third picks Auth, then is closed: the one before it shows",
       [&] {
         pick(request_panel_auth, ResponsePanelTab::examples);
         close_tab(f.s, "request-tab-3");
       },
       request_panel_headers, ResponsePanelTab::headers},
      {"the closed one back", [&] { ASSERT_TRUE(reopen_last_closed_tab(f.s)); }, request_panel_auth,
       ResponsePanelTab::examples},
      {"cycled to the first", [&] { activate_request_tab(f.s, "request-tab-1"); },
       request_panel_body, ResponsePanelTab::tests},
  };
  for (const Step &step : steps) {
    step.act();
    EXPECT_EQ(f.s.menus.request_panel, step.shown) << step.what;
    EXPECT_EQ(app.response_panel, step.response) << step.what;
  }

  SessionDocument session;
  session.request_panel = RequestPanelTab::vars;
  session.response_panel = ResponsePanelTab::visualizer;
  for (const auto &tab : f.s.tabs.request_tabs) {
    SessionTab saved;
    saved.id = tab.id;
    session.tabs.push_back(saved);
  }
  // Only the second tab gets a panel of its own. The others stay unset and fall back to the
  // session's vars panel, as a session from before tabs kept theirs would.
  session.tabs[1].request_panel = RequestPanelTab::cookies;
  // Set before restoring, because the restore also shows the active tab's panel in the window:
  // cookies, not the fallback.
  f.s.tabs.active_request_tab_id = session.tabs[1].id;
  restore_request_panels(f.s, session);
  EXPECT_EQ(f.s.menus.request_panel, request_panel_cookies);
  app.response_panel = ResponsePanelTab::visualizer;
  activate_request_tab(f.s, session.tabs[0].id);
  EXPECT_EQ(f.s.menus.request_panel, request_panel_vars) << "stored without a panel of its own";
  // The first tab was last seen on tests in the steps above, so the restore has replaced what it
  // had kept.
  EXPECT_EQ(app.response_panel, ResponsePanelTab::visualizer);
}

// The strip's fit from its room and scroll: tabs that fit share the room; too many take the
// width that fills it with whole tabs, and the ones cut or hidden at each end are counted,
// where a pending scroll to the active tab brings the row first. The room the signs took last
// frame counts as the strip's, so that showing them does not change the fit.
TEST(Tabs, TheStripFitsWholeTabsAndCountsTheRestAtItsEnds) {
  struct Case {
    const char *name;
    float viewport;
    bool signs_shown;
    int tabs;
    bool scroll_to_active;
    // Unset when the tabs share the room without signs; a value also means that the signs are
    // expected.
    std::optional<float> width;
    std::size_t before, after;
    bool active_cut;
  } cases[] = {
      {"four fit", 600, false, 4, false, std::nullopt, 0, 0, false},
      {"eight, from the start", 600, false, 8, false, 127.f, 0, 4, true},
      {"eight, brought to the active last", 600, false, 8, true, 127.f, 4, 0, false},
      {"eight, signs shown last frame", 532, true, 8, true, 127.f, 4, 0, false},
      {"sixteen, brought to the active last", 600, false, 16, true, 127.f, 12, 0, false},
  };
  for (const auto &c : cases) {
    Fixture f;
    f.open(c.tabs);
    // With signs shown, the viewport of 532 has already lost their room, 68, and must give the
    // same fit as 600 without them. In both, four tabs of 127 take 508, so eight tabs leave four
    // hidden and sixteen leave twelve.
    f.s.tabs.tab_strip_signs_shown = c.signs_shown;
    f.s.tabs.tab_strip_scroll.set_layout({{0, 0}, {c.viewport, 32}}, {10000, 0});
    f.s.tabs.tab_strip_scroll.set_offset({0, 0});
    // Opening tabs leaves a scroll to the newest one pending. It is discarded here so that only
    // the cases asking for it bring the row to the active tab.
    f.s.tabs.tab_strip_scroll.take_pending_item();
    if (c.scroll_to_active)
      scroll_to_active_tab(f.s);
    const TabStripFit fit = fit_tab_strip(f.s);
    EXPECT_EQ(fit.signs, c.width.has_value()) << c.name;
    EXPECT_EQ(fit.tab_width, c.width) << c.name;
    // The active tab is the last one opened: at offset 0 with eight tabs it is among the four
    // hidden after, hence cut, and once scrolled to, the four hidden tabs are before it instead.
    EXPECT_EQ(fit.hidden_before, c.before) << c.name;
    EXPECT_EQ(fit.hidden_after, c.after) << c.name;
    EXPECT_EQ(fit.active_cut, c.active_cut) << c.name;
  }
}

TEST(Tabs, ReopeningMovesTheResponseViewToTheNewId) {
  Fixture f;
  f.open(2);
  // Indexing creates the entry, which stands in for a response already prepared for display. It
  // has to follow the tab to its new id, with no entry left under the old one.
  f.s.tabs.response_views["request-tab-1"].body_prepared = true;
  close_tab(f.s, "request-tab-1");
  ASSERT_TRUE(reopen_last_closed_tab(f.s));
  EXPECT_FALSE(f.s.tabs.response_views.contains("request-tab-1"));
  EXPECT_TRUE(f.s.tabs.response_views.contains("request-tab-3"));
}

TEST(Tabs, ScrollingFollowsTheActiveTabUnlessTheUserScrolled) {
  Fixture f;
  f.open(3);
  // Opening the third tab asked for item 2, counted from 0. Taking the request also clears it, so
  // the check after the move sees only what the move itself asked for.
  EXPECT_EQ(f.s.tabs.tab_strip_scroll.take_pending_item(), std::optional<size_t>(2));
  // While this flag is set, moving a tab does not pull the strip back from where the user scrolled
  // it. Activating a tab clears the flag and asks for that tab's item again.
  f.s.tabs.tab_strip_scrolled_by_user = true;
  move_active_tab(f.s, -1);
  EXPECT_FALSE(f.s.tabs.tab_strip_scroll.pending_item());
  activate_request_tab(f.s, "request-tab-1");
  EXPECT_FALSE(f.s.tabs.tab_strip_scrolled_by_user);
  EXPECT_EQ(f.s.tabs.tab_strip_scroll.take_pending_item(), std::optional<size_t>(0));
}

TEST(Tabs, SettersEditNothingWhenTheActiveIdNamesNoOpenTab) {
  Fixture f;
  f.open(2);
  // Tabs are open but the active id matches none of them, so an edit has no target and must not
  // fall on some other tab. With no tab open at all, the next test expects a new one instead.
  f.s.tabs.active_request_tab_id = "request-tab-9";
  set_request_method(f.s, "POST");
  panels::add_header_row(f.seams.app());
  for (auto &t : f.s.tabs.request_tabs) {
    EXPECT_EQ(t.request.method, "GET");
    EXPECT_TRUE(t.request.headers.empty());
  }
}

TEST(Tabs, ASetterWithNoTabOpenOpensABlankOne) {
  Fixture f;
  set_request_method(f.s, "PATCH");
  ASSERT_EQ(f.s.tabs.request_tabs.size(), 1u);
  EXPECT_EQ(f.s.tabs.request_tabs[0].request.method, "PATCH");
}

TEST(Tabs, ActivatingATabMasksRevealedSecretsAndPreparesItsResponseOnce) {
  Fixture f;
  f.open(2);
  // A response is needed for there to be anything to prepare on activation.
  f.s.tabs.request_tabs[0].last_response = ResponseRecord{};
  toggle_secret_reveal(f.s, field(FieldKind::AuthPassword));
  activate_request_tab(f.s, "request-tab-1");
  // Switching tabs empties the whole set of revealed fields, so a secret shown on one tab is not
  // left readable on the next.
  EXPECT_TRUE(f.s.tabs.revealed_secret_fields.empty());
  activate_request_tab(f.s, "request-tab-2");
  activate_request_tab(f.s, "request-tab-1");
  // The tab was activated twice since it got its response; the second time finds the response
  // already prepared and asks the services for nothing.
  EXPECT_EQ(f.seams.count("prepare request-tab-1"), 1u);
}

} // namespace
} // namespace selvor::shell
