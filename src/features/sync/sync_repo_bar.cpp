// The repository and workspace bar at the panel's foot, and the connected repository's row.
#include "components/icon_button.h"
#include "components/menu_card.h"
#include "components/text_lines.h"
#include "features/sync/sync_panel_frame.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"

namespace selvor::ui::sync_panel {
namespace {

// The common base of the repository and workspace selectors; callers add the press and the label.
// It is positioned as relative so that the workspace menu, added as its child, takes its offsets
// from the selector. The hover colour is copied out first, because the style callback must not
// hold on to the colours passed by reference.
gui::Div selector(const char *id, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id(id)
      .h(20)
      .min_w(0)
      .px(4)
      .rounded(4)
      .flex_row()
      .items_center()
      .relative()
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
}

// Opens upwards, since the bar sits at the panel's foot: the selector is 20 high, so a bottom
// offset of 24 leaves a gap of 4 between it and the card. Building the rows also registers them
// for the keyboard, so call this only while the menu is open.
gui::AnyElement workspace_menu(const PanelFrame &f) {
  const ShellColors &c = f.c;
  auto card = components::menu_card(c).left(0).bottom(24);
  for (std::size_t i = 0; i < f.v.workspaces.size(); ++i) {
    const auto &w = f.v.workspaces[i];
    // With no sync workspace set, the comparison is false for each entry and no row is marked.
    const bool chosen = f.v.sync_workspace_id == w.id;
    // The 13-wide slot is added to unchosen rows as well, empty, so that the names line up whether
    // or not a check mark stands before them.
    auto mark = gui::div().size(13).flex_none().flex_row().items_center().justify_center();
    if (chosen)
      mark.child(components::svg_icon("icons/check.svg", c.text_accent, 13));
    // The position in the list makes the id, so two workspaces with equal names still get separate
    // rows. The same id names the row and, as a string, its keyboard entry; the highlight is
    // looked up by that string.
    const gui::ElementId entry_id("sync-workspace-option", i);
    // choose_sync_workspace_entry: the workspace captured when the menu was drawn.
    auto entry = menu_nav_item(f, menu_entry_row(entry_id), entry_id.to_string(),
                               [id = w.id](SelvorApp &a) { sync::choose_workspace(a, id); })
                     .child(std::move(mark))
                     .child(cut_text(w.name, 11.5f, c.text).grow().shrink().basis(0));
    // The chosen entry keeps its fill under the pointer.
    if (chosen)
      entry.bg(c.element_selected).hover([](gui::Style &) {});
    card.child(std::move(entry));
  }
  return card;
}

} // namespace

// Drawn with and without a repository: connected decides the label, the icon's colour and whether
// there is a push button. The workspace selector works in both cases.
gui::AnyElement repository_bar(const PanelFrame &f) {
  const ShellColors &c = f.c;
  const bool connected = f.v.remote.has_value();
  // The press passes on whether a repository was connected when the bar was drawn, not when the
  // button goes down. The url is read only in the connected branch, as there is no remote to look
  // into otherwise; "team/notes.git" is shown as "notes".
  auto repo = selector("sync-remote-selector", c)
                  .on_mouse_down(gui::MouseButton::left,
                                 press(f,
                                       [connected](SelvorApp &a, auto &, gui::Window &) {
                                         sync::press_remote_selector(a, connected);
                                       }))
                  .child((connected ? cut_text(sync_repository_name(f.v.remote->url), 11.5f, c.text)
                                    : cut_text("(no repo)", 11.5f, c.text_placeholder))
                             .id("sync-remote-name"));
  // side_panel_view begins the keyboard frame before it builds this bar, because the menu's rows
  // register themselves while they are being built.
  const bool menu_open = f.workspace_menu_open;
  auto workspace =
      selector("sync-workspace-selector", c)
          .tooltip(tip("Sync Another Workspace", c))
          .on_mouse_down(
              gui::MouseButton::left,
              press(f, [](SelvorApp &a, auto &, gui::Window &) { sync::toggle_workspace_menu(a); }))
          .child(cut_text(f.v.sync_workspace_name, 11.5f, c.text));
  // A closed menu is not built at all, so it leaves no keyboard entries behind. While it is open
  // the selector keeps its hover fill, even with the pointer on the menu.
  if (menu_open)
    workspace.bg(c.element_hover).child(gui::deferred(workspace_menu(f), 1));
  // The left group grows but has a minimum width of 0, so in a narrow panel it gives way and the
  // names are cut with an ellipsis, while the push button keeps its place at the right.
  auto bar =
      gui::div()
          .id("sync-repo-bar")
          .w_full()
          .flex_none()
          .flex_row()
          .items_center()
          .justify_between()
          .py(6)
          .px(8)
          .gap(4)
          .border(gui::layout::Edges{1, 0, 0, 0})
          .border_color(c.border.with_alpha(0.8f))
          .child(gui::div()
                     .grow()
                     .shrink()
                     .basis(0)
                     .min_w(0)
                     .flex_row()
                     .items_center()
                     .gap(2)
                     .child(components::svg_icon("icons/refresh-sync.svg",
                                                 connected ? c.text_placeholder : c.border, 13))
                     .child(std::move(repo))
                     .child(gui::div()
                                .flex_none()
                                .text_size(11.5f)
                                .text_color(c.text_placeholder.with_alpha(0.4f))
                                .child(gui::text("/")))
                     .child(std::move(workspace)));
  // Pushing needs a repository, so the button is left out until one is connected.
  if (connected)
    bar.child(push_split_button(f));
  return bar;
}

// The second row under the bar, with the full url and the buttons to disconnect and to refresh the
// branches. side_panel_view adds it only when a remote is set.
gui::AnyElement connected_row(const PanelFrame &f) {
  const ShellColors &c = f.c;
  // A copy of its own, since the press handler keeps it after this call has returned. The empty
  // fallback avoids reading a remote that isn't there.
  const std::string url = f.v.remote ? f.v.remote->url : std::string();
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id("sync-connected-row")
      .w_full()
      .flex_none()
      .flex_row()
      .items_center()
      .justify_between()
      .p(6)
      .gap(6)
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.border.with_alpha(0.8f))
      .child(gui::div()
                 .id("sync-connected-url")
                 .grow()
                 .shrink()
                 .basis(0)
                 .min_w(0)
                 .flex_row()
                 .items_center()
                 .px(4)
                 .py(2)
                 .rounded(4)
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                 .tooltip(tip("Copy Repo URL", c))
                 .on_mouse_down(gui::MouseButton::left,
                                press(f,
                                      [url](SelvorApp &a, auto &cx, gui::Window &) {
                                        // Copies the whole url, even where the row shows it cut
                                        // off with an ellipsis.
                                        copy_with_status(a, cx, url, "Copied repo URL");
                                      }))
                 .child(cut_text(url, 11, c.text_muted)
                            .id("sync-connected-url-text")
                            .font_family("JetBrains Mono")))
      .child(gui::div()
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(2)
                 .child(components::icon_button("sync-connected-remove", "icons/x.svg",
                                                c.text_placeholder, c.element_hover,
                                                components::bar_icon_button)
                            .tooltip(tip("Disconnect Repo", c))
                            .on_mouse_down(gui::MouseButton::left,
                                           press(f, [](SelvorApp &a, auto &,
                                                       gui::Window &) { sync::disconnect(a); })))
                 .child(components::icon_button("sync-connected-add", "icons/refresh-sync.svg",
                                                c.text_placeholder, c.element_hover,
                                                components::bar_icon_button)
                            .tooltip(tip("Refresh Branches", c))
                            .on_mouse_down(gui::MouseButton::left,
                                           press(f, [](SelvorApp &a, auto &, gui::Window &) {
                                             sync::refresh_branches(a);
                                           }))));
}

} // namespace selvor::ui::sync_panel
