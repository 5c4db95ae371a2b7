#pragma once

#include "features/settings/settings_sections.h"
#include "gui/element/div.h"
#include "shell/root_frame.h"

#include <optional>
#include <string_view>

namespace selvor::ui {

// The settings window's content area for the shown section (none: nothing matched `query`).
gui::AnyElement render_settings_page(RootFrame &f, gui::Window &window,
                                     const std::optional<shell::SettingsSearchMatch> &shown,
                                     std::string_view query);

// The pieces the section blocks share.
template <class F> auto settings_press(const ShellUpdate &update, F fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      if (s.app)
        fn(*s.app, w);
    });
    w.refresh();
  };
}
gui::AnyElement settings_toggle_row(RootFrame &f, gui::Window &window,
                                    const shell::SettingsToggle &row, bool last);
gui::AnyElement settings_block_header(std::string_view title, std::string description,
                                      const ShellColors &c);
// A pill of a row of choices; `on` draws it chosen.
gui::Div settings_choice(gui::ElementId id, std::string label, bool on, const ShellColors &c);
// The editor background moved 10 % toward the accent: a chosen pill's fill.
gui::Hsla accent_tint(const ShellColors &c);

gui::AnyElement render_sync_section(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
