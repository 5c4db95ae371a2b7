/*
 * Puts the main window over a sync that records instead of acting, so tests can check what is
 * drawn and which operation a press reaches. The window draws what sync_panel_view returns, and
 * the recorded operations land in one list as short strings, in the order they came. Those
 * operations leave the view as it was, so a new step or branch list appears only when a test sets
 * it and redraws.
 */
#pragma once

#include "app/services/app_services.h"
#include "features/sync/app_git_sync.h"
#include "features/sync/sync_panel_services.h"
#include "tests/shell/layout_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace selvor::testing {

// The sync as a test sets it: the view the panel draws and the calls it got.
struct RecordingPanel : sync::AppGitSync {
  SyncPanelView view;
  SyncPanelState state;
  std::vector<std::string> calls;

  // The state is laid over the copy, so a value put in view.state is lost: set state instead.
  // sync_panel_state hands out that same object by reference, so what the window changes there
  // shows at the next draw.
  SyncPanelView sync_panel_view(const SelvorApp &) override {
    SyncPanelView v = view;
    v.state = state;
    return v;
  }
  SyncPanelState &sync_panel_state(SelvorApp &) override { return state; }
  bool push_sync_workspace(SelvorApp &, SyncPushMode) override {
    calls.push_back("push");
    return true;
  }
  void pull_sync_workspace(SelvorApp &, bool) override { calls.push_back("pull"); }
  void pull_synced_settings(SelvorApp &, bool) override { calls.push_back("pull settings"); }
  // The kind is logged as its enum number, so reordering SyncScopeKind changes the strings a test
  // must expect.
  void toggle_sync_scope(SelvorApp &, SyncScopeKind k) override {
    calls.push_back("scope " + std::to_string(int(k)));
  }
  void cancel_sync_operation(SelvorApp &) override { calls.push_back("cancel"); }
  void submit_sync_secret(SelvorApp &) override { calls.push_back("answer"); }
  void submit_sync_remote(SelvorApp &) override { calls.push_back("connect"); }
  void create_sync_repo(SelvorApp &) override { calls.push_back("create"); }
  void create_missing_sync_repo(SelvorApp &) override { calls.push_back("create missing"); }
  void disconnect_sync_repo(SelvorApp &) override { calls.push_back("disconnect"); }
  void refresh_sync_branches(SelvorApp &) override { calls.push_back("refresh"); }
  void delete_sync_branch(SelvorApp &, const std::string &b) override {
    calls.push_back("delete " + b);
  }
  void pull_remote_branch(SelvorApp &, const std::string &b) override {
    calls.push_back("open " + b);
  }
  void choose_sync_workspace(SelvorApp &, const std::string &id) override {
    calls.push_back("workspace " + id);
  }
  void choose_first_sync(SelvorApp &, SyncChoice c) override {
    calls.push_back("first " + std::to_string(int(c)));
  }
  void choose_synced_settings(SelvorApp &, SyncChoice c) override {
    calls.push_back("settings " + std::to_string(int(c)));
  }
  // The key steps: the settings view the dialog reads, and its operations.
  std::optional<SyncSettingsView> settings;
  // Until a test fills settings, the base class answers; once filled, the test's view is returned
  // whole.
  SyncSettingsView sync_settings_view(const SelvorApp &a) override {
    return settings ? *settings : sync::AppGitSync::sync_settings_view(a);
  }
  // No dialog while settings is empty or its state is below 7: state 6 keeps it closed, 7 opens
  // it.
  bool sync_dialog_open(const SelvorApp &) override { return settings && settings->state >= 7; }
  void confirm_sync_dialog(SelvorApp &) override { calls.push_back("confirm"); }
  void dismiss_recovery_key(SelvorApp &) override { calls.push_back("dismiss key"); }
  void open_reset_encryption_dialog(SelvorApp &) override { calls.push_back("open reset"); }
  void show_sync_message(SelvorApp &, std::string text) override {
    calls.push_back("message " + text);
  }
};

// The current workspace is ws-1, first in the list; ws-2 comes second, so the selector offers it
// as option 1.
inline SyncPanelView connected_view(std::string url = "git@host:me/notes.git") {
  SyncPanelView v;
  v.remote = SyncRemote{std::move(url), SyncScope{}};
  v.sync_workspace_id = "ws-1";
  v.sync_workspace_name = "Work";
  v.workspaces = {{"ws-1", "Work"}, {"ws-2", "Home"}};
  return v;
}

// The main window with the sync panel open over a recording panel.
struct SyncPanelWindow : LayoutWindow {
  std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>();
  explicit SyncPanelWindow(SyncPanelView v = {}, bool animations = false)
      : LayoutWindow(animations) {
    panel->view = std::move(v);
    // Both service pointers get the one recorder, so a call through either lands in the same list.
    // The base window is already built here, and the redraw below is what shows the recorder's
    // view.
    app().services.git_sync = panel;
    app().services.sync_panel = panel;
    app().layout.sync_panel_open = true;
    redraw();
  }
  void show(SyncPanelView v) {
    panel->view = std::move(v);
    redraw();
  }
  void press(std::string_view id) {
    auto b = win().find(id);
    // A missing id ends only this helper, not the calling test, which goes on with the press not
    // made.
    ASSERT_TRUE(b) << id;
    win().mouse_down(b->center());
    win().mouse_up(b->center());
    redraw();
  }
  std::string text(std::string_view id) {
    auto t = win().text_of(id);
    return t ? *t : std::string("<none>");
  }
  gui::HeadlessPlatform &platform() { return w.test().platform(); }
  std::string clipboard() {
    auto item = platform().read_from_clipboard();
    return item ? item->text() : std::string();
  }
  // Hands over the list and leaves it empty, so the next check sees only the calls made since.
  std::vector<std::string> take_calls() { return std::exchange(panel->calls, {}); }
};

} // namespace selvor::testing
