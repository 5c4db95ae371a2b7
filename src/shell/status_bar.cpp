/*
 * Builds the window's status bar afresh from the app's state each time it is drawn.
 * render_status_bar_left makes the whole bar: it fills the left group, then calls
 * render_status_bar_right for the other end and joins the two. Both read SelvorApp while drawing
 * and change nothing in it there; changes happen in the press handlers, which reach the app
 * through a weak handle and receive it again as an argument. The helpers in the unnamed namespace
 * supply the shared chip, the divider, the update chip and the toggle used for both Git and Sync.
 */
#include "shell/status_bar.h"

#include "app/keymap_runtime.h"
#include "app/services/onboarding_services.h"
#include "app/services/updates_crash_services.h"
#include "app/services/window_shell_services.h"
#include "components/button.h"
#include "components/icon_button.h"
#include "domain/body/request_body.h"
#include "features/environments/environments.h"
#include "features/git/git.h"
#include "features/sidebar/sidebar.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/platform/platform.h"
#include "keymap/app_actions.h"
#include "shell/app_handle.h"
#include "shell/bar_tooltip.h"
#include "shell/focus.h"
#include "shell/panel_toggles.h"
#include "shell/save_to_collection.h"
#include "shell/side_panels.h"
#include "shell/status_texts.h"
#include "shell/tabs.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace selvor::ui {
namespace {

using PressFn = std::function<void(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &)>;

// Gives the key label a tooltip shows beside its title. An action name that isn't known, an app
// without a keymap and an action with no label all end as nullopt, so a caller can pass the result
// straight to bar_tooltip.
std::optional<std::string> shortcut(const SelvorApp &app, std::string_view action) {
  auto index = app_action_from_name(action);
  // The order matters: the index and the keymap are both tested before the label table is read
  // with them.
  if (!index || !app.keymap || app.keymap->shortcut_labels[*index].empty())
    return std::nullopt;
  return app.keymap->shortcut_labels[*index];
}

// The common base of the bar's text chips: a push button 20 px high that runs `fn` on a left
// press. It returns the Div itself, not an AnyElement, so that callers can go on chaining a
// tooltip, a border or children. `gap` is the space between those children, and 0 suits a chip
// with a single one.
gui::Div chip(const char *id, gui::Hsla color, float gap, const ShellColors &c,
              const AppHandle &weak, PressFn fn) {
  // Copied out so that the hover closure holds one colour; naming `c` inside a [=] lambda would
  // copy the whole ShellColors into it.
  gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(id)
      .accessible({.role = gui::AccessRole::push_button})
      .flex_row()
      .items_center()
      .flex_none()
      .h(20)
      .px(4)
      .gap(gap)
      .rounded(4)
      .cursor_pointer()
      .text_color(color)
      .whitespace_nowrap()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(gui::MouseButton::left, on_left_press(weak, std::move(fn)));
}

gui::AnyElement divider(const ShellColors &c) {
  return gui::div().w(1).h(20).flex_none().bg(c.border_variant);
}

// The save's own lookup: a request of a collection kept only in the profile, or of none, has
// no save to offer.
const RequestItem *saved_request_for_active_tab(const SelvorApp &app) {
  const auto &t = app.shell.tabs;
  // With no active tab there is nothing to look up.
  if (t.active_request_tab_id.empty())
    return nullptr;
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  // The tab handed back counts only if it carries the active id; with any other id the lookup
  // would answer for a request that isn't the active one.
  if (tab.id != t.active_request_tab_id)
    return nullptr;
  return shell::saved_request_for_tab(app.collections(), tab);
}

// Shows the state of the app's own update. An empty element means there is nothing to show, and
// render_status_bar_right tests for that to leave out the chip and its divider together. The
// switch settles icon, texts, colour and dimming first; the chip is then built once for all the
// visible states.
gui::AnyElement update_chip(const SelvorApp &app, const AppHandle &weak, const ShellColors &c) {
  const UpdateStatus u = app.services.updates_crash->update_status(app);
  const char *id = "update-status";
  const char *icon = "icons/download.svg";
  std::string label, title;
  gui::Hsla color = c.text_accent;
  // Dimmed unless a case says otherwise: the two states that clear this are the two in which a
  // press does something.
  bool dimmed = true;
  std::string version_title = fmt::format("Update to Selvor {}", u.version);
  switch (u.state) {
  case UpdateState::idle:
    return {};
  case UpdateState::checking:
    // A check that the user didn't start stays out of the bar; only a manual one is announced.
    if (!u.manual_check)
      return {};
    icon = "icons/loader-circle.svg";
    label = title = "Checking for Selvor Updates…";
    color = c.text_muted;
    break;
  case UpdateState::downloading:
    label = "Downloading Selvor Update…";
    title = version_title;
    // Progress may be absent during a download. The title is then the version alone, and the label
    // goes without its percentage further down.
    if (u.progress)
      title = fmt::format("{} ({}% downloaded)", title, layout::update_percentage(*u.progress));
    break;
  case UpdateState::installing:
    icon = "icons/loader-circle.svg";
    label = "Installing Selvor Update…";
    title = version_title;
    color = c.text_muted;
    break;
  case UpdateState::ready_to_restart:
    id = "restart-to-update";
    label = "Restart to Update";
    title = version_title;
    dimmed = false;
    break;
  // The automatic way has failed here, so the title carries the error and the press opens the
  // download page instead of restarting.
  case UpdateState::download_manually:
    id = "update-available";
    label = "Update Available";
    title = fmt::format("Selvor {} is available, but the automatic update failed ({}). Click "
                        "to download it.",
                        u.version, u.error);
    dimmed = false;
    break;
  }
  gui::Hsla border = c.text_accent;
  // Scales the accent's own alpha, so the border follows the theme: an accent at alpha 1 gives
  // 0.32, one at 0.5 gives 0.16. resize_grip_colour differs in that it ends at 0.32 whatever the
  // accent's alpha.
  border.a *= 0.32f;
  // The press handler keeps just this value, so it acts on the state the chip was drawn with and
  // not on one reached since. In the checking, downloading and installing states the press falls
  // through both branches and does nothing.
  const UpdateState state = u.state;
  auto el = chip(id, color, 4, c, weak,
                 [state](SelvorApp &a, auto &cx, gui::Window &) {
                   if (state == UpdateState::ready_to_restart)
                     cx.app().restart();
                   else if (state == UpdateState::download_manually)
                     cx.app().platform().open_url(a.services.updates_crash->download_page_url(a));
                 })
                .border(1)
                .border_color(border)
                .tooltip(bar_tooltip(icon, title, std::nullopt, c))
                .child(gui::svg(icon).size(12).flex_none())
                .child(gui::text(label));
  // Adds the figure as a separate text after the label, from the same update_percentage call as
  // the tooltip, so that the two agree.
  if (state == UpdateState::downloading && u.progress)
    el.child(gui::text(fmt::format("{}%", layout::update_percentage(*u.progress))));
  if (dimmed)
    el.opacity(0.65f);
  return el;
}

// One builder for two buttons: `git` picks the id, icon, title, open state and press action. The
// left group calls it with true, the right group with false.
gui::AnyElement panel_toggle(const SelvorApp &app, bool git, const ShellColors &c,
                             const AppHandle &weak) {
  // The Git state is asked of the layout code, while Sync is a plain flag in the layout.
  const bool active = git ? layout::git_toggle_active(app) : app.layout.sync_panel_open;
  const char *id = git ? "collection-git-toggle-button" : "sync-panel-toggle-button";
  const char *icon = git ? "icons/git-branch.svg" : "icons/refresh-sync.svg";
  std::string title =
      git ? (active ? "Hide Git" : "Show Git") : (active ? "Hide Sync" : "Show Sync");
  auto b = components::icon_button(id, icon, active ? c.text_accent : c.text_muted, c.element_hover,
                                   components::bar_icon_button)
               .on_mouse_down(gui::MouseButton::left,
                              on_left_press(weak,
                                            [git](SelvorApp &a, auto &, gui::Window &) {
                                              if (git)
                                                layout::press_git_toggle(a);
                                              else
                                                layout::toggle_sync_panel(a);
                                            }))
               .relative()
               .tooltip(bar_tooltip(icon, title, std::nullopt, c));
  // The badge is placed absolutely against the button, which is why the button is set relative
  // above. Its negative offsets let it stick out 3 px over the top and 4 px over the right edge.
  if (git) {
    const GitPanelView v = app.services.git->git_panel_view(app);
    // The count is optional, so it is tested before it is read. A count of zero draws no badge.
    if (v.show_count_badge && v.change_count && *v.change_count > 0)
      b.child(gui::div()
                  .id("git-change-badge")
                  .absolute()
                  .top(-3)
                  .right(-4)
                  .px(3)
                  .rounded(6)
                  .bg(c.text_accent)
                  .text_color(c.background)
                  .text_size(8)
                  .child(gui::text(layout::git_badge_text(*v.change_count))));
  }
  return b;
}

} // namespace

// Issues outrank scripts: with 2 issues and 5 scripts the text is "2 issues", and the scripts are
// not mentioned. With 0 issues and 1 script it is "1 script"; the singular is used for exactly 1.
std::string import_chip_text(std::size_t issues, std::size_t scripts) {
  if (issues > 0)
    return fmt::format("{} {}", issues, issues == 1 ? "issue" : "issues");
  return fmt::format("{} {}", scripts, scripts == 1 ? "script" : "scripts");
}

// Fills the right group in a fixed order: body chip, update chip, response, code, shared scripts,
// environment and Sync. The body, update and Sync entries come and go with the state. Each
// conditional divider is added in the same branch as its neighbour, so no stray line is left when
// that neighbour is absent.
gui::AnyElement render_status_bar_right(SelvorApp &app, gui::Window &, gui::Context<SelvorApp> &cx,
                                        const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  auto group = gui::div()
                   .id("status-bar-right")
                   .flex_row()
                   .items_center()
                   .gap(4)
                   .flex_none()
                   .overflow_hidden();
  const RequestState &request = shell::active_request_tab(app.shell).request;
  // A mark alone would leave the user guessing: the tooltip says what it means and a press
  // shows the body it speaks of.
  if (method_sends_body(request) && request_has_body(request))
    group.child(
        chip("body-set-chip", c.text_placeholder, 0, c, weak,
             [](SelvorApp &a, auto &, gui::Window &) {
               // Taken inside the handler, so it is the time of the press and not the time the
               // chip was drawn.
               const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count();
               shell::select_request_panel(a.shell, shell::request_panel_body, now_ms);
             })
            .tooltip(lines_tooltip({"Body set", "This request sends the body of its Body tab.",
                                    "Click to show the Body tab."},
                                   c))
            .child(gui::text("body set")));
  // The empty element returned for an idle updater or an automatic check tests false here.
  if (auto u = update_chip(app, weak, c)) {
    group.child(std::move(u));
    group.child(divider(c));
  }

  const bool hidden = app.layout.response_hidden;
  const char *response_icon =
      hidden ? "icons/threads_sidebar_left_closed.svg" : "icons/threads_sidebar_left_open.svg";
  // Lit when the panel is hidden, the reverse of the code button below, which is lit while its
  // panel is open.
  gui::Hsla response_color = hidden ? c.text_accent : c.text_muted;
  // The panel icon turned a quarter: its strip reads as the bottom panel.
  auto turned = gui::svg(response_icon)
                    .size(12)
                    .color(response_color)
                    .transform(gui::Transform::scale(1, -1).then(
                        gui::Transform::rotate(-std::numbers::pi_v<float> / 2)));
  // The button takes the turned icon as a ready-made element instead of a path. The tooltip gets
  // the path, and so shows the icon unturned.
  group.child(components::icon_button("response-panel-toggle-button", std::move(turned),
                                      c.element_hover, components::bar_icon_button)
                  .tooltip(bar_tooltip(response_icon,
                                       hidden ? "Show Response Panel" : "Hide Response Panel",
                                       shortcut(app, "selvor::ChangeLayout"), c))
                  .on_mouse_down(gui::MouseButton::left,
                                 on_left_press(weak, [](SelvorApp &a, auto &, gui::Window &) {
                                   layout::toggle_response_hidden(a);
                                 })));
  group.child(divider(c));

  const bool code_open = app.layout.code_panel_open;
  group.child(components::icon_button("code-panel-toggle-button", "icons/code.svg",
                                      code_open ? c.text_accent : c.text_muted, c.element_hover,
                                      components::bar_icon_button)
                  .on_mouse_down(gui::MouseButton::left,
                                 on_left_press(weak,
                                               [](SelvorApp &a, auto &, gui::Window &) {
                                                 a.services.window_shell->toggle_code_panel(a);
                                               }))
                  .tooltip(bar_tooltip("icons/code.svg",
                                       code_open ? "Hide Generated Code" : "Show Generated Code",
                                       shortcut(app, "selvor::ToggleCodePanel"), c)));
  group.child(divider(c));

  // The scopes listed hold at least one script each.
  const auto scopes = sidebar::shared_script_scopes(app);
  // A text draws a line break as nothing, so each line of the tooltip is a line of its own.
  std::vector<std::string> scripts_lines{"Collection and folder scripts"};
  // One line per scope, made of its label, its name and, in brackets, the kinds of script it
  // holds.
  for (const auto &scope : scopes)
    scripts_lines.push_back(
        fmt::format("{}: {} ({})", scope.label, scope.name, sidebar::script_kinds_label(scope)));
  if (scopes.empty())
    scripts_lines.emplace_back("None yet. Click to add collection or folder scripts.");
  // Lit for either reason: scripts exist, or the panel is open. It can thus be lit while the panel
  // is closed, and an open panel with no scripts lights it too.
  const bool scripts_lit = !scopes.empty() || app.layout.shared_scripts_panel_open;
  group.child(
      chip("shared-scripts-chip", scripts_lit ? c.text_accent : c.text_muted, 2, c, weak,
           [](SelvorApp &a, auto &, gui::Window &) { layout::toggle_shared_scripts_panel(a); })
          .tooltip(lines_tooltip(std::move(scripts_lines), c))
          .child(gui::text("{ }")));

  const auto env_name = active_environment_name(app);
  // The name found above serves only to light the chip; the text shown comes from
  // environment_status_label. That text is cut with an ellipsis at 120 px, so a long name can't
  // push the other buttons away.
  const bool env_active = env_name.has_value() || app.layout.env_panel_open;
  group.child(
      chip("env-manager-button", env_active ? c.text_accent : c.text_muted, 4, c, weak,
           [](SelvorApp &a, auto &, gui::Window &) {
             a.services.sidebar->toggle_environment_panel(a);
           })
          .tooltip(bar_tooltip("icons/variable.svg", "Environments",
                               shortcut(app, "selvor::EditEnvironment"), c))
          .child(gui::svg("icons/variable.svg").size(12).flex_none())
          .child(gui::div().max_w(120).whitespace_nowrap().overflow_hidden().text_ellipsis().child(
              gui::text(sidebar::environment_status_label(app)))));

  // The Sync toggle is offered only while this setting is on, and its divider goes with it.
  if (app.settings.show_advanced_sync_panel) {
    group.child(divider(c));
    group.child(panel_toggle(app, false, c, weak));
  }
  return group;
}

// Builds the complete bar despite its name, and is where the right group gets added. The left
// group may shrink, through min_w(0) and hidden overflow, while the right group is flex_none and
// keeps its width; in a narrow window it is the left side that gives way.
gui::AnyElement render_status_bar_left(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  auto left =
      gui::div().id("status-bar-left").flex_row().items_center().gap(4).min_w(0).overflow_hidden();

  const bool hidden = layout::sidebar_shown_hidden(app);
  const char *sidebar_icon =
      hidden ? "icons/threads_sidebar_left_closed.svg" : "icons/threads_sidebar_left_open.svg";
  left.child(components::icon_button("sidebar-toggle-button", sidebar_icon,
                                     hidden ? c.text_muted : c.text_accent, c.element_hover,
                                     components::bar_icon_button)
                 .on_mouse_down(
                     gui::MouseButton::left,
                     on_left_press(weak, [](SelvorApp &a, auto &,
                                            gui::Window &) { layout::press_sidebar_toggle(a); }))
                 .tooltip(bar_tooltip(sidebar_icon, hidden ? "Show Sidebar" : "Hide Sidebar",
                                      shortcut(app, "selvor::CollapseSidebar"), c)));

  // The same view that supplies the change badge also decides whether the button is there at all.
  if (app.services.git->git_panel_view(app).status_bar_button)
    left.child(panel_toggle(app, true, c, weak));

  left.child(gui::div().size(6).flex_none().rounded(9999).bg(c.text_accent));

  // Stays null when no project is set, or when its id matches no collection in the list. Neither
  // the project name nor the save button is drawn then.
  const LibraryCollection *project = nullptr;
  if (app.project_collection_id)
    for (const auto &col : app.collections())
      if (col.id == *app.project_collection_id)
        project = &col;
  if (project) {
    left.child(gui::div()
                   .id("status-project-name")
                   .flex_none()
                   .max_w(160)
                   .whitespace_nowrap()
                   .overflow_hidden()
                   .text_ellipsis()
                   .text_color(c.text)
                   .child(gui::text(project->name)));
    // Only whether a saved request exists matters here; the pointer isn't kept.
    if (saved_request_for_active_tab(app)) {
      const bool edits =
          app.services.window_shell->tab_is_modified(app, app.shell.tabs.active_request_tab_id);
      // Copied into the handler, so a press saves the tab the button was drawn for, even if
      // another tab has become active by then.
      std::string tab_id = app.shell.tabs.active_request_tab_id;
      const components::ButtonLook look{.height = 20,
                                        .padding_x = 4,
                                        .gap = 4,
                                        .text = edits ? c.text_accent : c.text_muted,
                                        .icon = "icons/save.svg",
                                        .icon_size = 11,
                                        .hover_fill = c.element_hover};
      // Drawn with or without edits, with the word, colour and tooltip telling the two apart. The
      // press handler is attached in both cases.
      left.child(
          components::button("project-save-button", edits ? "Unsaved" : "Saved", look)
              .tooltip(bar_tooltip("icons/save.svg", edits ? "Save to Collection" : "Saved",
                                   shortcut(app, "selvor::Save"), c))
              .on_mouse_down(gui::MouseButton::left,
                             on_left_press(weak, [tab_id](SelvorApp &a, auto &, gui::Window &) {
                               a.services.window_shell->save_request_to_collection(a, tab_id);
                             })));
    } else {
      // With a project but no saved request in the active tab, a dot stands where the button would
      // be and parts the project name from the message.
      left.child(gui::div().flex_none().text_color(c.border).child(gui::text("·")));
    }
  }

  // A notice is spoken when it changes.
  left.child(gui::div()
                 .id("status-message")
                 .accessible({.role = gui::AccessRole::alert})
                 .min_w(0)
                 .overflow_hidden()
                 .whitespace_nowrap()
                 // A long error ends in "…" in a narrow window; the copy button gives all of it.
                 .text_ellipsis()
                 .text_color(app.status_is_error ? c.error : c.text_placeholder)
                 .child(gui::text(app.status_message)));

  if (app.status_is_error)
    left.child(components::icon_button("copy-status-message-button", "icons/copy.svg", c.text_muted,
                                       c.element_hover, components::bar_icon_button)
                   .on_mouse_down(gui::MouseButton::left,
                                  on_left_press(weak,
                                                [](SelvorApp &a, auto &cx, gui::Window &) {
                                                  // Copying has to come before set_status, which puts
                                                  // a new notice in the place of the error text being
                                                  // copied.
                                                  cx.app().platform().write_to_clipboard(
                                                      a.status_message);
                                                  set_status(a, "Copied error message", false);
                                                }))
                   .tooltip(bar_tooltip("icons/copy.svg", "Copy Error Message", std::nullopt, c)));

  // The report is tested before its counts are read. The chip also stays away while the report is
  // open, since it would only offer what is already on screen.
  if (auto report = app.services.onboarding->import_report_counts(app);
      report && (report->issues > 0 || report->entries > 0) &&
      !app.shell.overlays.import_report_open) {
    // Any issue turns the chip to the warning colour and sign, even if scripts were converted as
    // well, in line with the choice import_chip_text makes for the count.
    const bool issues = report->issues > 0;
    const gui::Hsla chip_color = issues ? c.warning : c.text_placeholder;
    // "ⓘ" is in none of the faces the window draws with and showed as a box: the scripts count
    // takes the document icon instead; "⚠" is drawn.
    gui::AnyElement mark =
        issues ? gui::AnyElement(gui::text("⚠"))
               : gui::AnyElement(
                     gui::svg("icons/file-text.svg").size(11).flex_none().color(chip_color));
    left.child(chip("import-report-chip", chip_color, 2, c, weak,
                    [](SelvorApp &a, auto &, gui::Window &) {
                      // Setting the flag is all the press does; the same flag hides this chip the
                      // next time the bar is drawn.
                      a.shell.overlays.import_report_open = true;
                    })
                   // What the count is of, and that a press opens the report: the report is
                   // kept only until the window closes, and the chip with it.
                   .tooltip(lines_tooltip(
                       {"Show Import Report",
                        issues ? "The last import found issues to look at."
                               : "The scripts the last import converted, to check before a send.",
                        "Click to open the report; it is kept until Selvor closes."},
                       c))
                   .child(std::move(mark))
                   .child(gui::text(import_chip_text(report->issues, report->scripts))));
  }

  auto bar = gui::div()
                 .id("status-bar")
                 .accessible({.role = gui::AccessRole::status_bar, .name = "Status"})
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .min_h(24)
                 .flex_none()
                 .p(4)
                 .gap(8)
                 .border(gui::layout::Edges{1, 0, 0, 0})
                 .border_color(c.border)
                 .bg(c.status_bar_background)
                 .text_size(11.5f)
                 .text_color(c.text_placeholder);
  // Corners are rounded only where the app draws its own window frame and the window is
  // transparent, so that what lies behind can show past the curve.
  if (window.decorations() == gui::Decorations::client && window.is_transparent()) {
    gui::Tiling t = window.tiling();
    // A window tiled at the bottom keeps both lower corners square. Otherwise each side decides
    // its own corner: tiled on the right only, the radii are 0 at the lower right and 10 at the
    // lower left.
    if (!t.bottom)
      bar.rounded(gui::Corners<float>{0, 0, t.right ? 0.f : 10.f, t.left ? 0.f : 10.f});
  }
  // The left group must go in first: justify_between sends the first child to the left end and the
  // last to the right.
  bar.child(std::move(left));
  bar.child(render_status_bar_right(app, window, cx, c));
  return bar;
}

} // namespace selvor::ui
