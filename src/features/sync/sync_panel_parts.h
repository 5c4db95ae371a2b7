#pragma once

#include "app/services/app_services.h"
#include "features/sync/sync_panel_services.h"
#include "gui/element/div.h"
#include "shell/app_handle.h"
#include "shell/shell_colors.h"

#include <functional>
#include <string>

namespace selvor::ui::sync_panel {

// What every part of one frame of the panel reads.
struct Frame {
  SelvorApp &app;
  gui::Window &window;
  gui::Context<SelvorApp> &cx;
  const SyncPanelView &v;
  const ShellColors &c;
  AppHandle weak;
};

// The sync's operations and the panel's own, on the live root object.
inline GitSyncServices &sync(SelvorApp &a) { return *a.services.git_sync; }
inline SyncPanelServices &ops(SelvorApp &a) { return *a.services.sync_panel; }

// A press listener: stops the press and runs `fn(app, cx, window)`.
template <class F> auto press(const Frame &f, F fn) { return on_left_press(f.weak, std::move(fn)); }

// How a branch is shown: the name the view gives it, else the branch itself.
inline std::string branch_display_name(const SyncPanelView &v, const std::string &branch) {
  auto it = v.branch_names.find(branch);
  return it == v.branch_names.end() ? branch : it->second;
}
// The accent colour moved 14 % toward the text colour.
gui::Hsla accent_hover(const ShellColors &c);
// The 24 px row of a sync menu's entry; the caller adds its fills, press and children.
gui::Div menu_entry_row(gui::ElementId id);
// An entry of a sync menu: `action` runs on a press and on Enter while the keyboard highlights
// it (Up, Down, Home, End), then every overlay closes.
gui::Div menu_nav_item(const Frame &f, gui::Div row, const std::string &id,
                       std::function<void(SelvorApp &)> action);
// The 24 px buttons of the cards and the form.
gui::Div primary_button(gui::ElementId id, std::string label, const ShellColors &c);
gui::Div secondary_button(gui::ElementId id, std::string label, const ShellColors &c);
// A one-line label cut with "…".
gui::Div cut_text(std::string text, float size, gui::Hsla color);
// A plain tooltip of one line.
std::function<gui::AnyElement(gui::Window &)> tip(std::string text, const ShellColors &c);
// Puts `text` on the clipboard and says so in the status bar.
void copy_with_status(SelvorApp &a, gui::Context<SelvorApp> &cx, const std::string &text,
                      const char *status);

gui::AnyElement branch_list(const Frame &f);
gui::AnyElement not_connected_card(const Frame &f);
gui::AnyElement connect_form(const Frame &f);
gui::AnyElement repository_bar(const Frame &f);
gui::AnyElement connected_row(const Frame &f);
gui::AnyElement view_options_menu(const Frame &f);
gui::AnyElement push_split_button(const Frame &f);
// None for a step without a card.
std::optional<gui::AnyElement> prompt_card(const Frame &f);
gui::AnyElement changes_list(const Frame &f);

} // namespace selvor::ui::sync_panel
