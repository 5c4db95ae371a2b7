#pragma once

#include "features/sync/sync_panel_services.h"
#include "gui/element/div.h"
#include "gui/window/window.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>

// The parts of the sync side panel that read nothing but the panel's view.
namespace selvor::ui::sync_panel {

struct PanelFrame {
  const SyncPanelView &v;
  const ShellColors &c;
  shell::ViewUpdate update;
  bool animations = true;
  // The menus of the repository bar.
  bool workspace_menu_open = false;
  bool push_menu_open = false;
  bool view_options_open = false;
};

// A press listener: stops the press, runs `fn(app, cx, window)` through the update and redraws.
template <class F> gui::Div::Listener<gui::MouseDownEvent> press(const PanelFrame &f, F fn) {
  return [update = f.update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { fn(a, cx, w); });
    w.refresh();
  };
}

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
gui::Div menu_nav_item(const PanelFrame &f, gui::Div row, const std::string &id,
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

gui::AnyElement branch_list(const PanelFrame &f);
gui::AnyElement not_connected_card(const PanelFrame &f);
gui::AnyElement changes_list(const PanelFrame &f);
gui::AnyElement repository_bar(const PanelFrame &f);
gui::AnyElement connected_row(const PanelFrame &f);
gui::AnyElement view_options_menu(const PanelFrame &f);
gui::AnyElement push_split_button(const PanelFrame &f);

} // namespace selvor::ui::sync_panel

namespace selvor::ui {
// The repository's name as the bar shows it: trailing "/" and ".git" taken off, then what
// follows the last "/", ":" or "\".
std::string sync_repository_name(std::string_view url);
} // namespace selvor::ui

// What those parts' presses do.
namespace selvor::sync {

// A branch row: the settings branch pulls the synced settings, any other branch is pulled.
void pull_branch(SelvorApp &app, const std::string &branch);
void delete_branch(SelvorApp &app, const std::string &branch);
// "Connect a Repo": the form opens with the URL field focused.
void open_connect_form(SelvorApp &app);
// A category of the Scope tab's list folds or unfolds.
void toggle_change_category(SelvorApp &app, const std::string &name);
// The repository selector: every overlay closes; without a repository the form opens.
void press_remote_selector(SelvorApp &app, bool connected);
// A menu of the bar opens, or closes when it was open; every other overlay closes.
void toggle_workspace_menu(SelvorApp &app);
void toggle_push_menu(SelvorApp &app);
// A workspace of the menu: the menu closes and the sync syncs that workspace.
void choose_workspace(SelvorApp &app, const std::string &workspace_id);
void close_menus(SelvorApp &app);
void push_now(SelvorApp &app);
void pull_now(SelvorApp &app);
void pull_settings_now(SelvorApp &app);
void refresh_branches(SelvorApp &app);
void disconnect(SelvorApp &app);
void copy_repo_url(SelvorApp &app, const std::string &url);
// `url` in the browser, said in the status bar.
void open_page(SelvorApp &app, gui::Context<SelvorApp> &cx, const std::string &url);
// A tab of the panel shows; every overlay closes.
void show_panel_tab(SelvorApp &app, SyncPanelTab tab);
// The scope's view options menu opens, or closes when it was open.
void toggle_view_options_menu(SelvorApp &app);
// The form's URL field takes the focus and asks for a URL.
void prompt_for_url(SelvorApp &app);
void set_connect_mode(SelvorApp &app, SyncConnectMode mode);
void close_connect_form(SelvorApp &app);
// The form's Connect or Create & Push; an empty URL only asks for one.
void submit_connect_form(SelvorApp &app, bool create);

} // namespace selvor::sync
