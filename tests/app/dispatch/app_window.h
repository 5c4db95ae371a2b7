/*
 * Lets a test drive the whole app by keystrokes while Git, requests, text input, the sidebar and
 * the shell answer from plain fields. A test sets those fields or the app's state, calls `press`,
 * and then compares what the key reached, what the fakes noted and how the state changed. The
 * fakes belong to the window and are shared with the app's services.
 */
#pragma once

#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "features/git/app_git_repository.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/idle_services.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace selvor::testing {

// Git and sync states a test sets; everything else as the stand-ins answer.
struct FakeGit : AppGitRepository {
  bool picker = false, panel = false, history = false, open_state = false;
  bool picker_open(const SelvorApp &) override { return picker; }
  bool panel_visible(const SelvorApp &) override { return panel; }
  bool history_keys_active(const SelvorApp &) override { return history; }
  bool panel_has_open_state(const SelvorApp &) override { return open_state; }
  int diff_closes = 0;
  // Hides the page as well as counting, so that the next key finds the view closed.
  void close_project_diff_view(SelvorApp &app) override {
    ++diff_closes;
    app.shell.tabs.project_diff_page_shown = false;
  }
};
struct FakeRequests : IdleRequestExecution {
  bool sending = false, selection = false;
  int cancels = 0;
  bool is_active_tab_sending(const SelvorApp &) override { return sending; }
  bool response_has_selection(const SelvorApp &) override { return selection; }
  // Ends the sending state too; otherwise a second press would find a request still running.
  void cancel_active_request(SelvorApp &) override {
    ++cancels;
    sending = false;
  }
};
struct FakeTextInput : IdleTextInput {
  // Open state by popup number, 0 to 2; the number is used as an index without a check.
  std::array<bool, 3> popups{};
  bool self_handled = false;
  std::optional<std::string> selection;
  std::vector<std::string> edits;
  bool completion_open(const SelvorApp &, int popup) override { return popups[popup]; }
  void close_completion(SelvorApp &, int popup) override { popups[popup] = false; }
  bool focused_field_self_handled(const SelvorApp &) override { return self_handled; }
  std::optional<std::string> selected_text(const SelvorApp &) override { return selection; }
  void edit(SelvorApp &, FieldEdit e, std::string_view text) override {
    // Noted as the edit's name, followed by a space and the text when there is any.
    edits.push_back(std::string(field_edit_name(e)) +
                    (text.empty() ? "" : " " + std::string(text)));
  }
};
struct FakeSidebar : IdleSidebar {
  std::vector<std::string> deleted;
  void delete_collection(SelvorApp &app, const std::string &id) override {
    deleted.push_back(id);
    // Takes the pending question away along with the deletion, so the overlay does not stay open.
    app.shell.overlays.pending_delete_collection.reset();
  }
};
struct FakeShell : IdleWindowShell {
  std::set<std::string> modified;
  std::vector<std::string> saved;
  bool tab_is_modified(const SelvorApp &, const std::string &id) override {
    return modified.contains(id);
  }
  // Notes the id but leaves it in `modified`; a test that wants the tab to count as saved has to
  // clear it there.
  void save_request_to_collection(SelvorApp &app, const std::string &id) override {
    saved.push_back(id);
    set_status(app, "Saved request to collection");
  }
  void copy_generated_code(SelvorApp &, gui::App &cx) override;
};

// A returning user's home: their settings say the welcome page was finished, so the request
// page it covers takes its keys.
ProfileTree returning_home(ProfileTree tree = {});

// A main window on the headless platform showing a root object built from `tree`, with the
// default keymap in force and the root focused.
class AppWindow {
public:
  explicit AppWindow(ProfileTree tree = {});
  // Gives write access to the state without going through an entity update, so a test can set up a
  // situation directly.
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  gui::TestApp &test() { return test_; }
  gui::TestWindow &window() { return *window_; }
  gui::Entity<SelvorApp> &entity() { return *entity_; }

  // The defaults stand for a key that reached neither an action nor a stage.
  struct Pressed {
    AppActionIndex action = no_app_action;
    std::string operation;
    int stage = 0;
    std::string stage_operation;
  };
  // Presses space-separated keystrokes; what the last one reached.
  Pressed press(const std::string &keys);
  void advance(std::chrono::milliseconds d) { test_.advance_clock(d); }
  std::filesystem::path data_folder() const { return dir_.path() / "data"; }

  // Made before the constructor body runs, which passes them on to the app's services.
  std::shared_ptr<FakeGit> git = std::make_shared<FakeGit>();
  std::shared_ptr<FakeRequests> requests = std::make_shared<FakeRequests>();
  std::shared_ptr<FakeTextInput> text = std::make_shared<FakeTextInput>();
  std::shared_ptr<FakeSidebar> sidebar = std::make_shared<FakeSidebar>();
  std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();

private:
  // Members are destroyed in reverse order: the window and the entity go before the app they live
  // in, and the folder goes last, after everything that may still write to it.
  support::TempDir dir_;
  gui::TestApp test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  std::optional<gui::TestWindow> window_;
};

} // namespace selvor::testing
