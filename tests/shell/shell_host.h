#pragma once

#include "gui/core/app.h"
#include "gui/window/window.h"
#include "shell/root_render.h"
#include "tests/shell/recording_services.h"
#include "tests/shell/shell_host_slots.h"

#include <map>
#include <string>

namespace selvor::ui::testing {

// A root view over one shell state, as the main window draws it.
struct ShellHost {
  // On the heap: the host entity moves, the shell state's link to its root object must not.
  std::unique_ptr<shell::testing::RecordingServices> recording =
      std::make_unique<shell::testing::RecordingServices>();
  shell::testing::RecordingServices &seams = *recording;
  shell::ShellState &s = recording->state();
  OverlayBuilders overlays = shell_overlay_builders();
  bool close_installed = false;
  TitleBarModel title;
  std::uint8_t idle_stage = 255;
  std::map<std::string, std::string> names;
  bool armed_unlink = false;

  gui::AnyElement render(gui::Window &window, gui::Context<ShellHost> &cx) {
    ShellUpdate update = [weak =
                              cx.weak_self()](const std::function<void(shell::ShellState &)> &fn) {
      (void)weak.update([&](ShellHost &h, gui::Context<ShellHost> &) { fn(h.s); });
    };
    if (!std::exchange(close_installed, true))
      window.on_should_close([update](gui::Window &) {
        // As the application core's close request: held while a sync before closing runs.
        bool allowed = false;
        update([&](shell::ShellState &st) {
          allowed = !st.overlays.close_sync_prompt && !st.overlays.close_sync_running;
        });
        return allowed;
      });
    RootFrame f{s,    default_shell_colors(),   title, {}, update, idle_stage, {}, {}, {},
                true, WindowBackground::opaque, 0};
    f.collection_name = [this](const std::string &id) -> std::optional<std::string> {
      auto it = names.find(id);
      return it == names.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    f.confirmation_armed = [this](bool unlink) { return unlink && armed_unlink; };
    f.slots.tab_strip = [&f](gui::Window &w) { return render_tab_strip(f, w); };
    f.slots.main_layout = [&f](gui::Window &w) { return render_main_layout(f, w); };
    f.slots.status_bar = [&f](gui::Window &w) {
      return render_status_bar_left(f, w, "Ready", false);
    };
    return render_root(f, window, overlays);
  }
};

} // namespace selvor::ui::testing
