/*
 * Draws the switcher overlay from the shell state: the search row, the matching workspaces in a
 * scrolling list, the create row pinned beneath it and a footer. The rows come from
 * workspace_switch_entries, computed once per render and shared with the callback that builds each
 * row. Press handlers keep copies of what they need, reach the state through the update callback,
 * do nothing if it has no app, and then refresh the window. The changes themselves are made by the
 * functions in shell.
 */
#include "shell/workspace_switcher_view.h"

#include "app/selvor_app.h"
#include "components/click.h"
#include "components/delete_button.h"
#include "components/icon_slot.h"
#include "domain/text/ascii.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/switcher_frame.h"
#include "shell/workspace_switcher.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

namespace selvor::ui {
namespace {

// Forms the plural by adding "s", so the word has to be a regular noun: 1 gives "1 tab", 0 gives
// "0 tabs".
std::string counted(std::size_t n, std::string_view word) {
  return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
}

gui::Div row_frame(std::string id, bool highlighted, const ShellColors &c) {
  // Copied out of the palette because the hover callback is stored in the element and must not
  // refer to the caller's colours. The highlighted row uses the same colour, so selection and
  // hover look alike.
  gui::Hsla hover = c.element_hover;
  auto row = gui::div()
                 .id(std::move(id))
                 .w_full()
                 .h(34)
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .px(8)
                 .rounded(5)
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  if (highlighted)
    row.bg(c.element_hover);
  return row;
}

// Long text is cut with an ellipsis instead of wrapping, since the rows that hold it have a fixed
// height.
gui::Div one_line(std::string text, float size, gui::Hsla color) {
  return gui::div()
      .text_size(size)
      .text_color(color)
      .whitespace_nowrap()
      .overflow_hidden()
      .text_ellipsis()
      .child(gui::text(std::move(text)));
}

// Asks to delete the row's workspace.
gui::Div::Listener<gui::MouseDownEvent> delete_press(const ShellUpdate &update,
                                                     std::size_t workspace) {
  return [update, workspace](const gui::MouseDownEvent &, gui::Window &w) {
    // Keeps the press from reaching the row underneath, whose click would switch to the workspace.
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      // The row's position is enough here: ask_delete_workspace checks it against the list and
      // stores the id.
      if (s.app)
        shell::ask_delete_workspace(*s.app, workspace);
    });
    w.refresh();
  };
}

} // namespace

gui::AnyElement render_workspace_switcher(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  const SelvorApp *app = f.shell.app;
  // Holds its own copy of the update callback, because the overlay calls it after this function
  // has returned.
  auto close = [update = f.update](gui::Window &w) {
    update([](shell::ShellState &s) {
      if (s.app)
        shell::close_workspace_switcher(*s.app);
    });
    w.refresh();
  };

  auto panel = switcher_panel("workspace-switcher-panel", c);
  panel.child(switcher_search_row(f, FieldKind::WorkspaceSearch));

  // While a new workspace is being named the panel shows only the search row, which then takes the
  // name.
  if (app && !f.shell.overlays.workspace_switcher_creating) {
    // Shared, so that the list's copy of row_at and the direct call for the create row read one
    // vector instead of copying it.
    auto entries = std::make_shared<const std::vector<shell::WorkspaceSwitchEntry>>(
        shell::workspace_switch_entries(*app));
    auto q = f.shell.field_texts.find(FieldKind::WorkspaceSearch);
    const std::string query = q == f.shell.field_texts.end() ? "" : q->second;
    const std::size_t selected = f.shell.workspace_switcher_selected;
    const std::size_t tabs = f.shell.tabs.request_tabs.size();
    // Rows are built inside the list's own layout, after the frame's locals are gone.
    auto row_at = [c, update = f.update, app, entries, query, selected,
                   tabs](std::size_t i) -> gui::AnyElement {
      const bool lit = i == selected;
      if (auto w = (*entries)[i].workspace) {
        // The index was computed for this render, so app->workspaces must not change before the
        // list has laid out its rows.
        const WorkspaceEntry &ws = app->workspaces[*w];
        const bool current = app->active_workspace_id == ws.id;
        // Keyed by the workspace, not the position, so that a row keeps its id while the
        // query narrows the list.
        auto row = row_frame("workspace-row-" + ws.id, lit, c)
                       .on_mouse_down(gui::MouseButton::left, components::stop_press)
                       .on_click(components::as_click(
                           [update, id = ws.id](const gui::MouseDownEvent &, gui::Window &win) {
                             win.stop_propagation();
                             update([&](shell::ShellState &s) {
                               if (!s.app)
                                 return;
                               // A click acts on the captured id and not on the selected index, so
                               // it works the same whichever row is highlighted.
                               shell::close_workspace_switcher(*s.app);
                               shell::switch_workspace(*s.app, id);
                             });
                             win.refresh();
                           }))
                       .child(components::icon_slot(current ? "icons/check.svg" : nullptr, c))
                       .child(one_line(ws.name, 12.5f, c.text).grow().min_w(0));
        // Only the active workspace's collections and tabs are loaded, so only its row can
        // count them.
        if (current)
          row.child(one_line(counted(app->collections().size(), "collection") + " · " +
                                 counted(tabs, "tab"),
                             11, c.text_placeholder)
                        .flex_none());
        // Every row offers the delete: the active workspace goes after a switch to another,
        // and the only one is refused with its own message.
        row.child(components::delete_button("workspace-delete-" + ws.id, c)
                      .on_mouse_down(gui::MouseButton::left, delete_press(update, *w)));
        return row;
      }
      // A zero minimum width lets the column shrink below the length of its text, so a long name
      // is shortened inside the row instead of widening it.
      auto text = gui::div().flex_col().grow().min_w(0);
      // Trimmed as in workspace_switch_entries, so a query of blanks counts as empty and shows the
      // plain "Create Workspace" label.
      std::string trimmed(trim_ascii(query));
      auto row = row_frame("workspace-create-row", lit, c);
      if (trimmed.empty()) {
        text.child(one_line("Create Workspace", 12.5f, c.text));
      } else {
        text.child(one_line(trimmed, 12.5f, c.text))
            .child(one_line("Create New Workspace", 11, c.text_placeholder));
        // Two lines of text, the typed name above its label, need more height than the 34 set by
        // row_frame.
        row.h(44);
      }
      return row.on_mouse_down(gui::MouseButton::left, components::stop_press)
          .on_click(
              components::as_click([update, i](const gui::MouseDownEvent &, gui::Window &win) {
                win.stop_propagation();
                update([&](shell::ShellState &s) {
                  if (!s.app)
                    return;
                  // confirm_workspace_switcher acts on the selected index, so the clicked row has
                  // to be selected first. It then creates the workspace, or asks for a name when
                  // the query is blank.
                  s.workspace_switcher_selected = i;
                  shell::confirm_workspace_switcher(*s.app);
                });
                win.refresh();
              }))
          .child(components::icon_slot("icons/plus.svg", c))
          .child(std::move(text));
    };
    // "Create" stays below the list, where it is always in view.
    std::size_t listed = entries->size();
    // With three matches and a create row, entries holds 4 and listed becomes 3. When the last
    // entry is a workspace, listed stays at the full size. The test for zero guards back(), which
    // must not be called on an empty vector.
    if (listed > 0 && !entries->back().workspace)
      --listed;
    panel.child(switcher_divider(c))
        .child(switcher_list("workspace-switcher-list", listed, f.shell.workspace_list_scroll,
                             row_at));
    // The pinned row is built with its real index in entries, so its highlight and its click agree
    // with the selection used by the rest of the switcher.
    if (listed < entries->size())
      panel.child(gui::div().flex_none().flex_col().px(4).pb(4).child(row_at(listed)));
    panel.child(switcher_divider(c))
        .child(
            switcher_footer("Each workspace has its own collections, environments, and tabs.", c));
  }

  return switcher_overlay("workspace-switcher-overlay", close, std::move(panel));
}

} // namespace selvor::ui
