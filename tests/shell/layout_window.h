#pragma once

#include "app/dispatch/app_window.h"
#include "app/startup/recording_storage.h"
#include "features/git/git_repository_services.h"
#include "shell/layout_state.h"
#include "shell/main_area.h"
#include "shell/tabs.h"

#include <memory>
#include <string>
#include <string_view>

namespace selvor::testing {

inline GitPanelView git_view(bool open, bool docked_left, bool button = false,
                             std::optional<std::size_t> changes = std::nullopt) {
  GitPanelView v;
  v.open = open;
  v.docked_left = docked_left;
  v.status_bar_button = button;
  v.change_count = changes;
  return v;
}

// The git panel as a test sets it.
struct LayoutGit : FakeGit {
  GitPanelView view;
  bool diff = false;
  int opens = 0;
  bool project_diff_is_set(const SelvorApp &) override { return diff; }
  GitPanelView git_panel_view(const SelvorApp &) override { return view; }
  void set_git_panel_open(SelvorApp &, bool open) override {
    view.open = open;
    ++opens;
  }
};

// The main window after onboarding with one request tab, animations off unless told.
struct LayoutWindow {
  AppWindow w;
  std::shared_ptr<LayoutGit> git = std::make_shared<LayoutGit>();

  explicit LayoutWindow(bool animations = false) {
    w.app().services.git = git;
    w.app().settings.onboarding_done = true;
    w.app().settings.animations = animations;
    shell::new_request_tab(w.app().shell);
    redraw();
  }
  SelvorApp &app() { return w.app(); }
  gui::TestWindow &win() { return w.window(); }
  void redraw() {
    win().window().refresh();
    win().run_until_parked();
    win().draw();
  }
  bool has(std::string_view id) { return win().find(id).has_value(); }
  gui::Bounds at(std::string_view id) {
    auto b = win().find(id);
    EXPECT_TRUE(b) << id;
    return b ? *b : gui::Bounds{};
  }
  int saves() {
    return std::static_pointer_cast<RecordingStorage>(app().services.storage)->saves();
  }
  // The element whose id path ends with `suffix`.
  std::optional<gui::Bounds> ending(std::string_view suffix) {
    win().draw();
    for (const auto &r : win().window().elements())
      if (r.id_path.ends_with(suffix))
        return r.bounds;
    return std::nullopt;
  }
  void drag(gui::Point from, gui::Point to, int clicks = 1) {
    win().mouse_down(from, gui::MouseButton::left, clicks);
    win().mouse_move(to, gui::MouseButton::left);
    win().mouse_up(to, gui::MouseButton::left, clicks);
    win().run_until_parked();
  }
  // The text of the tooltip shown after resting on `id`; a tooltip of lines gives its lines
  // joined by line breaks, one per line drawn.
  std::string tooltip_of(std::string_view id) {
    EXPECT_TRUE(win().hover(id)) << id;
    w.advance(std::chrono::milliseconds(600));
    win().run_until_parked();
    win().draw();
    if (auto t = win().text_of("bar-tooltip")) {
      // A text draws a line break as nothing: lines must be lines of their own.
      EXPECT_EQ(t->find('\n'), std::string::npos) << *t;
      return *t;
    }
    std::string lines;
    for (const auto &r : win().window().elements())
      if (r.id_path.find("lines-tooltip/tooltip-line-") != std::string::npos)
        lines += (lines.empty() ? "" : "\n") + r.text;
    return lines;
  }
};

} // namespace selvor::testing
