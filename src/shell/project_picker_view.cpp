/*
 * Builds the project picker overlay for one frame from the shell state: a search row, a scrolling
 * list of projects and a footer in one panel. The rows follow collection_picker_ids, and
 * project_picker_selected is a position in that list, which ties together the drawn highlight, a
 * click on a row and confirm_collection_picker. Handlers run after the frame has been built, so
 * they hold a copy of its update function and reach the app through it, then ask for a refresh.
 * Drawing also writes to the state: the highlight is clamped to the rows found.
 */
#include "shell/project_picker_view.h"

#include "app/selvor_app.h"
#include "components/click.h"
#include "components/delete_button.h"
#include "domain/text/blank.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/project_picker.h"
#include "shell/switcher_frame.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace selvor::ui {
namespace {

// Wraps an app action as a mouse handler. `update` is copied because the handler outlives the
// frame it came from, and `fn` is called through a const closure, so it must not need to change
// its own captures.
template <class F> auto on_press(const ShellUpdate &update, F fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    // Keeps the press from also reaching the elements underneath: for the close button that is its
    // row, and beyond it the root, whose own handler dismisses overlays.
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      if (s.app)
        fn(*s.app);
    });
    w.refresh();
  };
}

// The last component of a linked folder's path ("." and ".." count); none for a root.
std::optional<std::string> last_component(const std::string &path) {
  // Walks the parts instead of taking the file name, since a trailing separator leaves an empty
  // last part: "/home/api/" gives "/", "home", "api" and "", and the result is "api". For "/" the
  // single part is a root and is skipped, so nothing is returned.
  std::optional<std::string> last;
  for (const auto &part : std::filesystem::path(path)) {
    const std::string name = part.string();
    if (!name.empty() && !part.has_root_directory() && !part.has_root_name())
      last = name;
  }
  return last;
}

// `i` is the row's position in this frame's id list and is what a click stores, so it must count
// in the same list as project_picker_selected. `current` marks the open project, which gets the
// check mark and the close button.
gui::AnyElement project_row(RootFrame &f, const LibraryCollection &c, std::size_t i, bool lit,
                            bool current) {
  const ShellColors &colors = f.colors;
  // Copied out so that the hover closure holds the colour itself and no reference into the frame.
  const gui::Hsla hover = colors.element_hover;
  // Keyed by the collection, not the position (as the close button is), so that a row keeps
  // its id when a collection above it closes.
  auto row = gui::div()
                 .id("project-picker-row-" + c.id)
                 .w_full()
                 .h(34)
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .px(8)
                 .rounded(5)
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                 .on_mouse_down(gui::MouseButton::left, components::stop_press)
                 .on_click(components::as_click(on_press(f.update,
                                                         [i](SelvorApp &a) {
                                                           // The highlight has to move first, because
                                                           // confirm_collection_picker opens the highlighted
                                                           // row and takes no id.
                                                           a.shell.project_picker_selected = i;
                                                           shell::confirm_collection_picker(a);
                                                         })))
                 .child(gui::div()
                            .w(12)
                            .flex_none()
                            .text_size(12)
                            .text_color(colors.text_accent)
                            .child(gui::text(current ? "\u2713" : "")))
                 .child(gui::div()
                            .grow()
                            .min_w(0)
                            .text_size(12.5f)
                            .text_color(colors.text)
                            .whitespace_nowrap()
                            .overflow_hidden()
                            .text_ellipsis()
                            .child(gui::text(c.name)));
  if (lit)
    row.bg(colors.element_hover);
  // A collection without a linked folder, or one linked to a root, shows its name alone.
  if (auto folder = c.linked_path.empty() ? std::nullopt : last_component(c.linked_path))
    row.child(gui::div()
                  .id("project-picker-folder-" + c.id)
                  .max_w(180)
                  .flex_none()
                  .text_size(11)
                  .text_color(colors.text_placeholder)
                  .whitespace_nowrap()
                  .overflow_hidden()
                  .text_ellipsis()
                  .child(gui::text(std::move(*folder))));
  if (current)
    row.child(components::delete_button("project-picker-close-" + c.id, colors)
                  .on_mouse_down(gui::MouseButton::left, on_press(f.update, [](SelvorApp &a) {
                                   shell::close_project(a);
                                 })));
  return row;
}

} // namespace

gui::AnyElement render_project_picker(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  const SelvorApp *app = f.shell.app;
  // The rows are read from the app, so without one there is no picker and the empty element is
  // returned.
  if (!app)
    return {};
  auto close = [update = f.update](gui::Window &w) {
    update([](shell::ShellState &s) {
      if (s.app)
        shell::close_project_picker(*s.app);
    });
    w.refresh();
  };
  // The list may shrink below its content and scrolls within itself, which leaves room for the
  // search row and the footer.
  auto list = gui::div()
                  .id("project-picker-list")
                  .flex_col()
                  .shrink()
                  .min_h(0)
                  .p(4)
                  .overflow_y_scroll()
                  .track_scroll(f.shell.project_picker_scroll);
  const auto ids = shell::collection_picker_ids(*app);
  // The highlight stays on a listed row when the query narrows the list.
  auto &lit = f.shell.project_picker_selected;
  // With the highlight at 5 and two rows left, it becomes 1. The empty case is tested first
  // because size() - 1 would wrap around to a huge number.
  lit = ids.empty() ? 0 : std::min(lit, ids.size() - 1);
  // The outer loop runs over the ids so that rows keep the picker's order, not the library's. An
  // id that matches no collection draws nothing, but its position still counts.
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (const auto &col : app->collections())
      if (col.id == ids[i])
        list.child(project_row(f, col, i, i == lit, app->project_collection_id == col.id));
  if (ids.empty()) {
    // Looked up with find, so that drawing adds no entry for a field nobody has typed in.
    auto q = f.shell.field_texts.find(FieldKind::ProjectPickerSearch);
    const bool no_query = q == f.shell.field_texts.end() || trim_unicode(q->second).empty();
    // An empty recent list decides the message before the query does, so the hint to open a
    // project also shows while a search is typed. A query of blanks counts as no query.
    list.child(gui::div()
                   .py(12)
                   .px(10)
                   .text_size(12)
                   .text_color(c.text_placeholder)
                   .child(gui::text(f.shell.recent_projects.empty()
                                        ? "No recent projects \u2014 open a collection as project"
                                    : no_query ? "No other recent projects"
                                               : "No projects match your search")));
  }
  auto panel = switcher_panel("project-picker-panel", c);
  panel.child(switcher_search_row(f, FieldKind::ProjectPickerSearch))
      .child(switcher_divider(c))
      .child(std::move(list))
      .child(switcher_divider(c))
      .child(switcher_footer(
          "Recent collections opened as project. The collection stays in Collections.", c));
  return switcher_overlay("project-picker-overlay", close, std::move(panel));
}

} // namespace selvor::ui
