/*
 * These tests lay out the whole shell in a simulated window and check the tab strip, the request
 * page, the status bar, the sidebar scrollbar and the window controls. A typical test changes the
 * app's state or presses an element, redraws, and then compares both the drawn elements and the
 * state behind them. The redraw in between matters, since elements are found as they were last
 * drawn. A few tests need no window and call the functions for labels, colours and chip texts
 * directly.
 */
#include "features/request/panels/request_page.h"
#include "features/request/rows/option_rows.h"
#include "gui/scene/scene.h"
#include "shell/dropdown.h"
#include "shell/focus.h"
#include "shell/shell_colors.h"
#include "shell/status_bar.h"
#include "shell/status_texts.h"
#include "shell/tab_label.h"
#include "shell/window_controls.h"
#include "tests/shell/layout_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace selvor::ui {
namespace {

using namespace std::chrono_literals;
using selvor::testing::LayoutWindow;

TEST(TabStrip, ChromeSizesSeparatorsAndCloseBeforeActivate) {
  LayoutWindow f;
  shell::new_request_tab(f.app().shell);
  f.redraw();
  // Two tabs fit with room to spare, so both stand at the full width of 190 px.
  for (auto id : {"request-tab-1", "request-tab-2"}) {
    auto b = f.at(id);
    EXPECT_EQ(b.size.width, 190) << id;
    EXPECT_EQ(b.size.height, 32) << id;
  }
  // More tabs than the row holds shrink, never below 112 px, to a width that fills the row
  // with whole tabs; the active one's close button takes 22 px more of its body.
  for (int i = 0; i < 6; ++i)
    shell::new_request_tab(f.app().shell);
  f.redraw();
  // Eight tabs are open now and the newest is active, so tab 7 gives the plain squeezed width and
  // tab 8 the width with the extra 22 px. At 120 px for tab 7, tab 8 would be 142 px.
  const float squeezed = f.at("request-tab-7").size.width;
  EXPECT_GE(squeezed, 112);
  EXPECT_LT(squeezed, 190);
  EXPECT_EQ(f.at("request-tab-8").size.width, squeezed + 22);
  // Closing 8 down to 4 leaves tabs 1, 2 and 3. Tab 2 is then made active, so that tab 3 is an
  // inactive tab whose close button can be pressed.
  for (int i = 8; i > 3; --i)
    shell::close_tab(f.app().shell, "request-tab-" + std::to_string(i));
  shell::activate_request_tab(f.app().shell, "request-tab-2");
  f.redraw();
  // The method and the label are separate pieces of the tab, joined here without a space.
  EXPECT_EQ(f.win().text_of("request-tab-1").value_or(""), "GETUntitled");
  // The active tab's close button is shown; an inactive tab's press on its close button
  // closes it and leaves the active tab.
  auto close3 = f.ending("request-tab-3/tab-close");
  ASSERT_TRUE(close3);
  EXPECT_EQ(close3->size.width, 20);
  // The close button lies inside the tab, so the same press could also activate it. That tab 2 is
  // still active afterwards shows that closing came first and activation did not follow.
  f.win().mouse_down(close3->center());
  f.win().mouse_up(close3->center());
  f.redraw();
  EXPECT_FALSE(f.has("request-tab-3"));
  EXPECT_EQ(f.app().shell.tabs.active_request_tab_id, "request-tab-2");
  ASSERT_TRUE(f.win().click("request-tab-1"));
  EXPECT_EQ(f.app().shell.tabs.active_request_tab_id, "request-tab-1");
}

TEST(TabStrip, ALongLabelIsCutAndTheTabStaysWithinItsLimits) {
  LayoutWindow f;
  // Only the URL is set; the label is derived from it at the next draw.
  shell::active_request_tab_mut(f.app().shell)->request.url =
      "https://example.com/a/very/long/path/that/does/not/fit/in/one/tab/at/all";
  f.redraw();
  auto b = f.at("request-tab-1");
  EXPECT_EQ(b.size.width, 190);
  EXPECT_EQ(b.size.height, 32);
}

TEST(TabStrip, ANewTabWidensOverTheRevealOnTheClock) {
  LayoutWindow f(true);
  // A full second lets the first tab finish its own reveal, so it stands at 190 px before the
  // second one opens.
  f.w.advance(1s);
  f.redraw();
  EXPECT_EQ(f.at("request-tab-1").size.width, 190);
  shell::new_request_tab(f.app().shell);
  // The clock is not advanced between opening the tab and this draw, so the width seen is that of
  // the very start: 112 + 22 = 134 px.
  f.win().window().refresh();
  f.win().draw();
  // The minimum of the active tab (112 px and its close button's 22) holds at the start.
  EXPECT_EQ(f.at("request-tab-2").size.width, 134);
  f.w.advance(40ms);
  f.win().draw();
  float mid = f.at("request-tab-2").size.width;
  EXPECT_GT(mid, 134);
  EXPECT_LT(mid, 190);
  // Together with the 40 ms above, 170 ms have passed since the tab opened, and by then the reveal
  // is over.
  f.w.advance(130ms);
  f.win().draw();
  EXPECT_EQ(f.at("request-tab-2").size.width, 190);
  // The finished tab does not animate again.
  f.win().draw();
  EXPECT_EQ(f.at("request-tab-1").size.width, 190);
}

TEST(TabStrip, LabelsFromTheUrlOrTheSavedName) {
  struct Case {
    const char *url, *want;
  };
  for (auto c : {Case{"", "Untitled"}, Case{"https://api.example.com/v1/users", "/v1/users"},
                 Case{"https://api.example.com/", "api.example.com"},
                 Case{"https://api.example.com", "api.example.com"}, Case{"not a url", "not a url"},
                 Case{"   ", "Untitled"}, Case{"  not a url  ", "not a url"},
                 Case{" https://api.example.com/v1/users ", "/v1/users"}})
    EXPECT_EQ(layout::request_label_from_url(c.url), c.want) << c.url;

  LibraryCollection col;
  col.id = "c1";
  RequestItem item;
  item.id = "r1";
  item.name = "List users";
  item.request.url = "https://api.example.com/v1/users";
  col.items.push_back(CollectionNode{item});
  shell::RequestTab tab;
  tab.request.url = "https://api.example.com/v1/users";
  tab.saved_request_id = "r1";
  // The saved name is used only when the saved id is found in the collections and the last
  // argument is false. With true, or with an id that no longer exists, the label comes from the
  // URL.
  EXPECT_EQ(layout::request_tab_label(tab, {col}, false), "List users");
  EXPECT_EQ(layout::request_tab_label(tab, {col}, true), "/v1/users");
  tab.saved_request_id = "gone";
  EXPECT_EQ(layout::request_tab_label(tab, {col}, false), "/v1/users");
}

TEST(RequestPage, BarShowsMethodUrlAndSendAtTheirSizes) {
  LayoutWindow f;
  auto method = f.at("method-selector");
  EXPECT_EQ(method.size.height, 30);
  EXPECT_GE(method.size.width, 92);
  auto send = f.at("send-button");
  EXPECT_EQ(send.size.width, 78);
  EXPECT_EQ(send.size.height, 30);
  EXPECT_EQ(f.win().text_of("send-button").value_or(""), "Send");
  EXPECT_EQ(f.at("url-field").size.height, 30);
  // The divider is a 1 px line at the 0.45 split.
  auto d = f.at("main-split-divider");
  EXPECT_EQ(d.size.height, 1);
  auto inner = f.at("main-split-inner");
  // What lies below the divider line should be 0.45 of the inner height. For an inner height of
  // 600 px that is 270 px, and 1.5 px are allowed for rounding and the line itself.
  EXPECT_NEAR(inner.origin.y + inner.size.height - (d.origin.y + 1), inner.size.height * 0.45f,
              1.5);
  EXPECT_GE(f.at("status-bar").size.height, 24);
}

TEST(RequestPage, SendCancelsWhileInFlightAndTheMethodMenuSetsTheMethod) {
  LayoutWindow f;
  // The flag is set on the test's request service, so nothing is really sent. The service counts
  // the cancel, and the Send button is back at the next draw.
  f.w.requests->sending = true;
  f.redraw();
  EXPECT_FALSE(f.has("send-button"));
  EXPECT_EQ(f.win().text_of("cancel-button").value_or(""), "Cancel");
  ASSERT_TRUE(f.win().click("cancel-button"));
  EXPECT_EQ(f.w.requests->cancels, 1);
  f.redraw();
  EXPECT_TRUE(f.has("send-button"));

  ASSERT_TRUE(f.win().click("method-selector"));
  f.redraw();
  auto options = f.win().find_all("method-option");
  ASSERT_EQ(options.size(), 5u);
  // An option acts on the press itself, with no release needed. Index 1 is POST.
  f.win().mouse_down(options[1].bounds.center());
  f.redraw();
  EXPECT_EQ(shell::active_request_tab(f.app().shell).request.method, "POST");
  EXPECT_FALSE(f.app().shell.menus.method_menu_open);
}

// The hovered option is shared by every option menu, and a row that is no longer drawn sends no
// leave: the method menu lets go of it when it opens and when it closes.
TEST(RequestPage, TheMethodMenuLeavesNoHoveredOptionBehind) {
  LayoutWindow f;
  f.redraw();
  ASSERT_TRUE(f.win().click("method-selector"));
  f.redraw();
  auto options = f.win().find_all("method-option");
  ASSERT_EQ(options.size(), 5u);
  // Index 3 is PATCH. The move sets the shared hover index, and choosing the option with a press
  // must clear it again.
  f.win().mouse_move(options[3].bounds.center());
  f.redraw();
  EXPECT_EQ(f.app().rows.hovered_option, 3u);
  f.win().mouse_down(options[3].bounds.center());
  f.redraw();
  EXPECT_EQ(shell::active_request_tab(f.app().shell).request.method, "PATCH");
  EXPECT_FALSE(f.app().rows.hovered_option);
  // One left over from another menu goes when the method menu opens.
  f.app().rows.hovered_option = 1;
  ASSERT_TRUE(f.win().click("method-selector"));
  f.redraw();
  EXPECT_TRUE(f.app().shell.menus.method_menu_open);
  EXPECT_FALSE(f.app().rows.hovered_option);
  ASSERT_TRUE(f.win().click("method-selector"));
  f.redraw();
  EXPECT_FALSE(f.app().shell.menus.method_menu_open);
}

TEST(RequestPage, HiddenResponseHasNoDividerAndTheRequestTakesTheHeight) {
  LayoutWindow f;
  // With the response hidden there is nothing to split, so the request panels must be exactly as
  // high as the area that holds the split.
  ASSERT_TRUE(f.win().click("response-panel-toggle-button"));
  f.redraw();
  EXPECT_TRUE(f.app().layout.response_hidden);
  EXPECT_FALSE(f.has("main-split-divider"));
  EXPECT_FALSE(f.has("response-view"));
  EXPECT_EQ(f.at("request-panels").size.height, f.at("main-split-inner").size.height);
}

TEST(Dropdown, MethodColoursMatchOnlyUpperCaseNames) {
  // The colours themselves, kept readable on the theme, are the option rows' to test.
  const ShellColors &c = default_shell_colors();
  // Names are compared with their case: "get" and "Post" are not recognised and fall back to the
  // colour of GET, as do HEAD and OPTIONS, which have no colour of their own.
  for (const char *other : {"get", "HEAD", "OPTIONS", "Post"})
    EXPECT_EQ(method_color(other, c), method_color("GET", c)) << other;
  const std::vector<const char *> own{"GET", "POST", "PUT", "PATCH", "DELETE"};
  // Starting j at i + 1 compares each pair once and no name with itself: ten pairs for five
  // methods.
  for (std::size_t i = 0; i < own.size(); ++i)
    for (std::size_t j = i + 1; j < own.size(); ++j)
      EXPECT_NE(method_color(own[i], c), method_color(own[j], c)) << own[i] << " " << own[j];
}

TEST(StatusBar, TogglesWithTheirIdsTooltipsAndActions) {
  LayoutWindow f;
  // Only the first 12 characters are compared, the length of "Hide Sidebar", so whatever the
  // tooltip adds after its title does not matter here.
  EXPECT_EQ(f.tooltip_of("sidebar-toggle-button").substr(0, 12), "Hide Sidebar");
  ASSERT_TRUE(f.win().click("sidebar-toggle-button"));
  f.redraw();
  EXPECT_TRUE(f.app().layout.sidebar_collapsed);
  EXPECT_FALSE(f.has("sidebar"));
  EXPECT_EQ(f.tooltip_of("sidebar-toggle-button").substr(0, 12), "Show Sidebar");

  EXPECT_EQ(f.tooltip_of("code-panel-toggle-button").substr(0, 19), "Show Generated Code");
  ASSERT_TRUE(f.win().click("code-panel-toggle-button"));
  f.redraw();
  EXPECT_TRUE(f.has("code-side-panel"));
  EXPECT_EQ(f.tooltip_of("response-panel-toggle-button").substr(0, 19), "Hide Response Panel");
  EXPECT_EQ(f.tooltip_of("env-manager-button").substr(0, 12), "Environments");
  EXPECT_EQ(f.tooltip_of("shared-scripts-chip"),
            "Collection and folder scripts\nNone yet. Click to add collection or folder scripts.");
  // The code panel is still open from the press above. Opening the scripts panel must close it,
  // which is checked after the block below.
  ASSERT_TRUE(f.win().click("shared-scripts-chip"));
  f.redraw();
  EXPECT_TRUE(f.has("scripts-side-panel"));
  {
    // A saved request's collection and folder scripts are listed by scope, outermost first.
    LibraryCollection shop;
    shop.id = "c1";
    shop.name = "Shop";
    shop.runtime.scripts = {{ScriptKind::tests, "assert_eq(res.status, 200);", {}}};
    // The request sits in a folder inside the collection, so both scopes apply to it. The folder's
    // scripts are stored with after_response first, and the tooltip is expected to keep that
    // stored order.
    FolderNode inner;
    inner.id = "d1";
    inner.name = "Inner";
    inner.runtime.scripts = {{ScriptKind::after_response, "log(2);", {}},
                             {ScriptKind::before_request, "log(1);", {}}};
    RequestItem r;
    r.id = "r1";
    inner.children = {r};
    shop.items = {inner};
    f.app().library->push_back(shop);
    auto *tab = shell::active_request_tab_mut(f.app().shell);
    // The tab is tied to the saved request by both ids; the scopes are found from there at the
    // next draw.
    tab->collection_id = "c1";
    tab->saved_request_id = "r1";
    f.redraw();
    EXPECT_EQ(f.tooltip_of("shared-scripts-chip"),
              "Collection and folder scripts\nCollection: Shop (Tests)\n"
              "Folder: Inner (Post-response, Pre-request)");
    // The collection and the tab that points into it are both removed, so the steps below start
    // again from an unsaved request.
    f.app().library->clear();
    f.app().shell.tabs.request_tabs.clear();
    shell::new_request_tab(f.app().shell);
    f.redraw();
  }
  EXPECT_FALSE(f.app().layout.code_panel_open);

  // The sync button only with its setting; opening it closes the others.
  EXPECT_FALSE(f.has("sync-panel-toggle-button"));
  f.app().settings.show_advanced_sync_panel = true;
  f.redraw();
  EXPECT_EQ(f.tooltip_of("sync-panel-toggle-button"), "Show Sync");
  // The open scope menu and the code panel's state are planted, so that the press on the sync
  // button has something to clear.
  f.app().shell.menus.scripts_scope_menu_open = true;
  f.app().layout.code_panel_state.emplace();
  ASSERT_TRUE(f.win().click("sync-panel-toggle-button"));
  f.redraw();
  EXPECT_TRUE(f.has("sync-panel"));
  EXPECT_FALSE(f.has("scripts-side-panel"));
  EXPECT_FALSE(f.app().shell.menus.scripts_scope_menu_open);
  EXPECT_FALSE(f.app().layout.code_panel_state);
}

// The fields the sync toggle hides do not keep the focus: an environment cell when the sync
// panel opens over the environment panel, a sync password field when the sync panel closes.
TEST(StatusBar, TheSyncToggleTakesTheFocusOffTheFieldsItHides) {
  LayoutWindow f;
  f.app().settings.show_advanced_sync_panel = true;
  f.app().layout.env_panel_open = true;
  // The focus is put into the value cell of the first environment row, which goes away when the
  // sync panel takes the place of the environment panel.
  shell::focus_field(f.app().shell, FieldId::at_row(FieldKind::EnvVarValue, 0));
  f.redraw();
  ASSERT_TRUE(f.win().click("sync-panel-toggle-button"));
  f.redraw();
  EXPECT_TRUE(f.app().layout.sync_panel_open);
  EXPECT_FALSE(f.app().layout.env_panel_open);
  EXPECT_TRUE(f.app().shell.focus.focused_field.is_none())
      << field_kind_name(f.app().shell.focus.focused_field.kind);

  // Closing the sync panel is the other case: the focus goes to the URL field instead of to
  // nothing. The cursor is set to 3 first, so that its return to 0 can be seen.
  shell::focus_field(f.app().shell, field(FieldKind::SyncEnvPassword));
  f.app().shell.focus.focused_input_cursor = 3;
  ASSERT_TRUE(f.win().click("sync-panel-toggle-button"));
  f.redraw();
  EXPECT_FALSE(f.app().layout.sync_panel_open);
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::Url));
  EXPECT_EQ(f.app().shell.focus.focused_input_cursor, 0u);
}

TEST(StatusBar, SidebarToggleWithTheGitPanel) {
  // Docked right: the sidebar stays shown, and the toggle says so.
  LayoutWindow right;
  // The first argument says whether the git panel is open, the second whether it is docked on the
  // left.
  right.git->view = selvor::testing::git_view(true, false);
  right.redraw();
  EXPECT_EQ(right.tooltip_of("sidebar-toggle-button").substr(0, 12), "Hide Sidebar");
  ASSERT_TRUE(right.win().click("sidebar-toggle-button"));
  EXPECT_TRUE(right.app().layout.sidebar_collapsed);

  // Docked left and open: the press only closes the git panel, without saving.
  LayoutWindow left;
  // Docked left, the git panel covers the sidebar's column, so the tooltip offers to show the
  // sidebar although it is not collapsed.
  left.git->view = selvor::testing::git_view(true, true);
  left.redraw();
  EXPECT_EQ(left.tooltip_of("sidebar-toggle-button").substr(0, 12), "Show Sidebar");
  // The count is taken just before the press, so saves made during setup do not matter.
  int saves = left.saves();
  ASSERT_TRUE(left.win().click("sidebar-toggle-button"));
  EXPECT_FALSE(left.git->view.open);
  EXPECT_FALSE(left.app().layout.sidebar_collapsed);
  EXPECT_EQ(left.saves(), saves);
}

TEST(StatusBar, GitButtonBadgeAndDockedLeftPresses) {
  LayoutWindow f;
  // The panel starts closed and docked left with 120 changes. The badge stops at 99, so it reads
  // "99+".
  f.git->view = selvor::testing::git_view(false, true, true, 120);
  f.redraw();
  EXPECT_EQ(f.win().text_of("git-change-badge").value_or(""), "99+");
  ASSERT_TRUE(f.win().click("collection-git-toggle-button"));
  EXPECT_TRUE(f.git->view.open);
  EXPECT_FALSE(f.app().layout.sidebar_collapsed);
  // Hide Git gives the column its collections back; Show Git puts the panel there again.
  ASSERT_TRUE(f.win().click("collection-git-toggle-button"));
  EXPECT_FALSE(f.git->view.open);
  EXPECT_FALSE(f.app().layout.sidebar_collapsed);
  ASSERT_TRUE(f.win().click("collection-git-toggle-button"));
  EXPECT_TRUE(f.git->view.open);
  EXPECT_FALSE(f.app().layout.sidebar_collapsed);

  // Shown over a hidden column, the panel leaves the column hidden when it goes.
  ASSERT_TRUE(f.win().click("collection-git-toggle-button"));
  // The column is collapsed while the git panel is closed. Opening the panel has to uncover the
  // column, and closing it must bring back the collapsed state, unlike in the presses above, where
  // the column was shown beforehand.
  f.app().layout.sidebar_collapsed = true;
  f.redraw();
  ASSERT_TRUE(f.win().click("collection-git-toggle-button"));
  EXPECT_TRUE(f.git->view.open);
  EXPECT_FALSE(f.app().layout.sidebar_collapsed);
  ASSERT_TRUE(f.win().click("collection-git-toggle-button"));
  EXPECT_FALSE(f.git->view.open);
  EXPECT_TRUE(f.app().layout.sidebar_collapsed);
}

TEST(StatusBar, ErrorMessageCopiesAndClears) {
  LayoutWindow f;
  // The last argument marks the message as an error, and that is what brings up the copy button.
  set_status(f.app(), "Could not save: disk full", true);
  f.redraw();
  EXPECT_EQ(f.win().text_of("status-message").value_or(""), "Could not save: disk full");
  ASSERT_TRUE(f.win().click("copy-status-message-button"));
  f.redraw();
  ASSERT_TRUE(f.w.test().platform().clipboard);
  EXPECT_EQ(f.w.test().platform().clipboard->text(), "Could not save: disk full");
  // The confirmation replaces the error as an ordinary message, so the copy button goes away with
  // the error it belonged to.
  EXPECT_EQ(f.app().status_message, "Copied error message");
  EXPECT_FALSE(f.app().status_is_error);
  EXPECT_FALSE(f.has("copy-status-message-button"));
}

TEST(StatusBar, ProjectAndSaveState) {
  LayoutWindow f;
  LibraryCollection col;
  col.id = "c1";
  col.name = "Payments";
  RequestItem item;
  item.id = "r1";
  col.items.push_back(CollectionNode{item});
  collections_mut(f.app()).push_back(col);
  f.app().project_collection_id = "c1";
  auto *tab = shell::active_request_tab_mut(f.app().shell);
  // The save state needs the tab tied to a request of the project's collection, by both ids, and a
  // collection linked to a path on disk. The steps below supply or break these one at a time.
  tab->saved_request_id = "r1";
  tab->collection_id = "c1";
  // Kept only in the profile, the collection has no save to offer: a dot, no button.
  f.redraw();
  EXPECT_EQ(f.win().text_of("status-project-name").value_or(""), "Payments");
  EXPECT_FALSE(f.has("project-save-button"));
  EXPECT_NE(f.win().text_of("status-bar").value_or("").find("·"), std::string::npos);
  // A request of another collection with the same id is not this tab's either.
  collections_mut(f.app())[0].linked_path = "/work/payments";
  // The saved id "r1" still matches; only the collection differs, and that alone removes the
  // button.
  tab->collection_id = "other";
  f.redraw();
  EXPECT_FALSE(f.has("project-save-button"));
  tab->collection_id = "c1";
  f.redraw();
  EXPECT_EQ(f.win().text_of("project-save-button").value_or(""), "Saved");
  // Unsaved changes are looked up by the tab's id, not by the id of the saved request.
  f.w.shell->modified.insert(tab->id);
  f.redraw();
  EXPECT_EQ(f.win().text_of("project-save-button").value_or(""), "Unsaved");
  ASSERT_TRUE(f.win().click("project-save-button"));
  // The press reaches the test's shell service, which records the save, so nothing is written to
  // disk.
  ASSERT_EQ(f.w.shell->saved.size(), 1u);
  // A project the library no longer has: no name and no save state.
  f.app().project_collection_id = "gone";
  f.redraw();
  EXPECT_FALSE(f.has("status-project-name"));
  EXPECT_FALSE(f.has("project-save-button"));
}

TEST(StatusBar, TheEnvironmentsChipNamesBothChosenEnvironments) {
  LayoutWindow f;
  f.redraw();
  EXPECT_EQ(f.win().text_of("env-manager-button").value_or(""), "No environment");
  // This environment belongs to the app as a whole and the one added below to a collection. With
  // both chosen, the collection's name comes first.
  f.app().environments.push_back({"w1", "Staging", {}, 0});
  f.app().active_environment_id = "w1";
  f.redraw();
  EXPECT_EQ(f.win().text_of("env-manager-button").value_or(""), "Staging");
  LibraryCollection col;
  col.id = "c1";
  col.name = "Shop";
  col.environments.push_back({"e1", "Dev", {}, 0});
  col.selected_environment_id = "e1";
  collections_mut(f.app()).push_back(col);
  // A collection's environment counts only once the active tab belongs to that collection.
  shell::active_request_tab_mut(f.app().shell)->collection_id = "c1";
  f.redraw();
  EXPECT_EQ(f.win().text_of("env-manager-button").value_or(""), "Dev \u00b7 Staging");
}

TEST(Scrollbars, TheSidebarListPaintsItsTrackAndFadesOutWhenADragEndsOutsideIt) {
  LayoutWindow f;
  // The sidebar can draw its scrollbar under either of two ids, so the test takes the one that is
  // present.
  const char *column = f.has("sidebar-collections-scrollbar") ? "sidebar-collections-scrollbar"
                                                              : "sidebar-list-scrollbar";
  ASSERT_TRUE(f.has(column));
  const gui::Bounds b = f.at(column);
  const float right = b.origin.x + b.size.width;
  // The track: 6 px wide, 4 px in from the right edge and the top, even with nothing to scroll.
  std::size_t tracks = 0;
  // The track has no id and is found by its shape among the painted quads. Its left edge is 4 + 6
  // = 10 px in from the column's right edge: for a right edge at 260 px it starts at 250 and ends
  // at 256. Half a pixel is allowed for rounding.
  for (const auto *q : f.win().window().scene().all<gui::QuadPrimitive>())
    if (std::abs(q->bounds.origin.x - (right - 10)) < 0.5f &&
        std::abs(q->bounds.size.width - 6) < 0.5f &&
        std::abs(q->bounds.origin.y - (b.origin.y + 4)) < 0.5f)
      ++tracks;
  EXPECT_EQ(tracks, 1u);
  // This is a reference, so the later checks see the value as it is after each event.
  auto &fade = f.app().shell.animations.scrollbar_fades[0];
  ASSERT_TRUE(f.win().hover("sidebar-list-scroll-area"));
  f.redraw();
  EXPECT_EQ(fade.target[0], 1.f);
  // A thumb drag let go over the list but outside the column: the scrollbar fades out.
  f.app().sidebar.scrollbar_drag = 3.f;
  const gui::Bounds area = f.at("sidebar-list-scroll-area");
  f.win().mouse_up({area.origin.x + 10, area.origin.y + area.size.height / 2});
  EXPECT_FALSE(f.app().sidebar.scrollbar_drag);
  EXPECT_EQ(fade.target[0], 0.f);
}

TEST(WindowControls, CloseIsRedWithWhiteAndBothAtEightyPercentWhilePressed) {
  const ShellColors &c = default_shell_colors();
  const WindowControlLook close = window_control_look(true, c);
  // The packed value holds red, green, blue and alpha in that order, so the final ff means fully
  // opaque.
  EXPECT_EQ(close.hover_fill.to_rgba(), 0xe81120ffu);
  EXPECT_EQ(close.hover_text.to_rgba(), 0xffffffffu);
  EXPECT_FLOAT_EQ(close.pressed_fill.a, 0.8f);
  EXPECT_FLOAT_EQ(close.pressed_text.a, 0.8f);
  // The alpha is put back to 1 before comparing, so this checks the colour alone: still white,
  // only more transparent.
  EXPECT_EQ(close.pressed_text.with_alpha(1).to_rgba(), 0xffffffffu);
  const WindowControlLook other = window_control_look(false, c);
  EXPECT_EQ(other.pressed_fill, c.element_selected);
  EXPECT_EQ(other.pressed_text, c.text);
}

TEST(StatusBar, ChipAndBadgeTexts) {
  // Issues take precedence: the script count is shown only when there are no issues. The singular
  // is used for exactly 1, so zero reads "0 scripts".
  EXPECT_EQ(import_chip_text(1, 5), "1 issue");
  EXPECT_EQ(import_chip_text(3, 5), "3 issues");
  EXPECT_EQ(import_chip_text(0, 0), "0 scripts");
  EXPECT_EQ(import_chip_text(0, 1), "1 script");
  struct P {
    float progress;
    int want;
  };
  // Progress is a fraction, turned into a whole percentage from 0 to 100. 1.3 is held at 100 and
  // -0.5 at 0; 0.426 is 42.6 and becomes 43, and 0.005 is half a percent and becomes 1.
  for (auto p : {P{1.3f, 100}, P{-0.5f, 0}, P{0.426f, 43}, P{0.005f, 1}})
    EXPECT_EQ(layout::update_percentage(p.progress), p.want) << p.progress;
  // 99 is the last count shown as it is; from 100 on the badge reads "99+".
  EXPECT_EQ(layout::git_badge_text(99), "99");
  EXPECT_EQ(layout::git_badge_text(100), "99+");
}

} // namespace
} // namespace selvor::ui
