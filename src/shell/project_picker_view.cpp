#include "shell/project_picker_view.h"

#include "app/selvor_app.h"
#include "components/icon_button.h"
#include "domain/text/blank.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/project_picker.h"
#include "shell/switcher_frame.h"

#include <algorithm>

namespace selvor::ui {
namespace {

template <class F> auto on_press(const ShellUpdate &update, F fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      if (s.app)
        fn(*s.app);
    });
    w.refresh();
  };
}

gui::AnyElement project_row(RootFrame &f, const LibraryCollection &c, std::size_t i, bool lit,
                            bool current) {
  const ShellColors &colors = f.colors;
  const gui::Hsla hover = colors.element_hover;
  auto text = gui::div().flex_col().grow().min_w(0).child(
      gui::div().text_size(13).text_color(colors.text).child(gui::text(c.name)));
  if (!c.linked_path.empty())
    text.child(gui::div()
                   .text_size(11)
                   .text_color(colors.text_placeholder)
                   .child(gui::text(c.linked_path)));
  auto mark = gui::div().size(14).flex_none();
  if (current)
    mark.child(gui::svg("icons/check.svg").size(14).color(colors.text_accent));
  auto row =
      gui::div()
          .id(gui::ElementId("project-picker-row", i))
          .w_full()
          .flex_row()
          .items_center()
          .gap(8)
          .px(8)
          .py(5)
          .rounded(6)
          .cursor_pointer()
          .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
          .on_mouse_down(gui::MouseButton::left, on_press(f.update,
                                                          [i](SelvorApp &a) {
                                                            a.shell.project_picker_selected = i;
                                                            shell::confirm_collection_picker(a);
                                                          }))
          .child(std::move(mark))
          .child(std::move(text));
  if (lit)
    row.bg(colors.element_selected);
  if (current)
    row.child(components::icon_button("project-picker-close", "icons/x.svg",
                                      colors.text_placeholder, hover, components::bar_icon_button)
                  .on_mouse_down(gui::MouseButton::left, on_press(f.update, [](SelvorApp &a) {
                                   shell::close_project(a);
                                 })));
  return row;
}

} // namespace

gui::AnyElement render_project_picker(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  const SelvorApp *app = f.shell.app;
  if (!app)
    return {};
  auto close = [update = f.update](gui::Window &w) {
    update([](shell::ShellState &s) {
      if (s.app)
        shell::close_project_picker(*s.app);
    });
    w.refresh();
  };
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
  lit = ids.empty() ? 0 : std::min(lit, ids.size() - 1);
  for (std::size_t i = 0; i < ids.size(); ++i)
    for (const auto &col : app->collections())
      if (col.id == ids[i])
        list.child(project_row(f, col, i, i == lit, app->project_collection_id == col.id));
  if (ids.empty()) {
    auto q = f.shell.field_texts.find(FieldKind::ProjectPickerSearch);
    const bool no_query = q == f.shell.field_texts.end() || trim_unicode(q->second).empty();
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
