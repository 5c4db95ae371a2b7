#pragma once

#include "domain/records/runtime.h"
#include "features/settings/keymap_page_view.h"
#include "features/settings/settings_sections.h"
#include "features/themes/themes_views.h"
#include "gui/element/div.h"
#include "gui/element/scroll_handle.h"
#include "shell/root_frame.h"
#include "shell/view_update.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::ui {

// The settings window's content area for the shown section (none: nothing matched `query`).
gui::AnyElement render_settings_page(RootFrame &f, gui::Window &window,
                                     const std::optional<shell::SettingsSearchMatch> &shown,
                                     std::string_view query);

// What the content area shows besides the palette: where the knob of each of the section's
// rows stands (0 off to 1 on), in the match's order, and the inputs of the panel it shows.
struct SettingsPageInputs {
  std::optional<shell::SettingsSearchMatch> shown;
  std::string query;
  ScriptSyntax script_syntax = ScriptSyntax::scrivel;
  std::string data_folder;
  std::vector<float> row_knobs;
  std::optional<ThemeSectionInputs> theme;
  std::optional<KeymapPageInputs> keymap;
  // The Sync section shows its encryption sub-page, which carries its own breadcrumb.
  bool sync_subpage = false;
  gui::ScrollHandle scroll;
};

// `embedded` is the import or sync panel, drawn by its own feature, when the match shows it.
gui::AnyElement render_settings_page(SettingsPageInputs in, std::optional<gui::AnyElement> embedded,
                                     const ShellColors &c, const shell::ViewUpdate &update);

// A narrow view's update handle from the frame: the root object through the shell state.
shell::ViewUpdate frame_view_update(const RootFrame &f);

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
template <class F> auto settings_press(const shell::ViewUpdate &update, F fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a, w); });
    w.refresh();
  };
}
gui::AnyElement settings_toggle_row(RootFrame &f, gui::Window &window,
                                    const shell::SettingsToggle &row, bool last);
gui::AnyElement settings_toggle_row(const shell::SettingsToggle &row, float knob, bool last,
                                    const ShellColors &c, const shell::ViewUpdate &update);
gui::AnyElement settings_block_header(std::string_view title, std::string description,
                                      const ShellColors &c);
// A pill of a row of choices; `on` draws it chosen.
// A pill of a one-of-a-few choice; `dimmed` draws the others in the placeholder colour.
gui::Div settings_choice(gui::ElementId id, std::string label, bool on, const ShellColors &c,
                         bool dimmed = false);
// The editor background moved 10 % toward the accent: a chosen pill's fill.
gui::Hsla accent_tint(const ShellColors &c);

gui::AnyElement render_sync_section(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
