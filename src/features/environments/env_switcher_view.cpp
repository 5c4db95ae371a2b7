#include "features/environments/env_switcher_view.h"

#include "app/selvor_app.h"
#include "components/delete_button.h"
#include "domain/text/ascii.h"
#include "features/environments/env_switcher.h"
#include "features/environments/environment_actions.h"
#include "features/sidebar/sidebar.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/pending_delete.h"
#include "shell/switcher_frame.h"

#include <memory>
#include <vector>

namespace selvor::ui {
namespace {

using sidebar::EnvSwitchEntry;

template <class List> const auto *named_in(const List &list, const std::string &name) {
  for (const auto &e : list)
    if (iequals_ascii(e.name, name))
      return &e;
  return static_cast<const typename List::value_type *>(nullptr);
}

// A press on a row or its delete button: runs `fn` on the live root object.
auto press(const ShellUpdate &update, std::function<void(SelvorApp &)> fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      if (s.app)
        fn(*s.app);
    });
    w.refresh();
  };
}

// Asks to delete the row's environment.
gui::Div::Listener<gui::MouseDownEvent> delete_press(const ShellUpdate &update, std::string id,
                                                     std::string name) {
  return press(update, [id = std::move(id), name = std::move(name)](SelvorApp &a) {
    a.shell.overlays.pending_delete =
        shell::PendingDelete{shell::PendingDelete::Kind::environment, id, name};
    a.pending_delete_armed_at.reset();
  });
}

// Rows are built inside the list's own layout, after the frame's locals are gone: they keep
// copies of the colours and the update function.
gui::AnyElement env_row(const ShellColors &c, const ShellUpdate &update, const SelvorApp &app,
                        const EnvSwitchEntry &entry, std::size_t index, const std::string &query) {
  using K = EnvSwitchEntry::Kind;
  const auto active = sidebar::active_environment_name(app);
  const bool creating = app.shell.overlays.env_switcher_creating;
  const bool second_line = entry.kind == K::create && !creating && !query.empty();
  const gui::Hsla hover = c.element_hover;
  auto row = gui::div()
                 .id("env-switcher-row-" + std::to_string(index))
                 .flex_row()
                 .items_center()
                 .gap(8)
                 .px(8)
                 .rounded(5)
                 .w_full()
                 .h(second_line ? 44 : switcher_row_height)
                 .flex_none()
                 .cursor_pointer()
                 .on_mouse_down(gui::MouseButton::left, press(update, [entry](SelvorApp &a) {
                                  sidebar::apply_environment_choice(a, entry);
                                }));
  if (index == app.sidebar.env_highlight)
    row.bg(c.element_hover);
  else
    row.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });

  const char *icon = nullptr;
  if (entry.kind == K::none && !active)
    icon = "icons/check.svg";
  else if (entry.kind == K::name && active && iequals_ascii(entry.name, *active))
    icon = "icons/check.svg";
  else if (entry.kind == K::create)
    icon = "icons/plus.svg";
  auto slot = gui::div().size(12).flex_none().flex_row().items_center().justify_center();
  if (icon)
    slot.child(gui::svg(icon).size(12).color(c.text_accent));
  row.child(std::move(slot));

  std::string label = entry.kind == K::none   ? "No Environment"
                      : entry.kind == K::name ? entry.name
                      : query.empty()         ? "Create Environment"
                                              : query;
  auto text = gui::div().flex_col().grow().min_w(0).child(gui::div()
                                                              .text_size(12.5f)
                                                              .text_color(c.text)
                                                              .whitespace_nowrap()
                                                              .overflow_hidden()
                                                              .text_ellipsis()
                                                              .child(gui::text(std::move(label))));
  if (second_line)
    text.child(gui::div()
                   .text_size(11)
                   .text_color(c.text_placeholder)
                   .whitespace_nowrap()
                   .overflow_hidden()
                   .text_ellipsis()
                   .child(gui::text("Create New Environment")));
  row.child(std::move(text));

  if (entry.kind == K::name) {
    if (auto badge = environment_scope_badge(app, entry.name))
      row.child(gui::div()
                    .flex_none()
                    .text_size(11)
                    .text_color(c.text_placeholder)
                    .child(gui::text(*badge)));
    const bool is_active = active && iequals_ascii(entry.name, *active);
    if (!is_active)
      if (auto id = environment_row_id(app, entry.name))
        row.child(
            components::delete_button("env-switcher-delete-" + std::to_string(index), c)
                .on_mouse_down(gui::MouseButton::left, delete_press(update, *id, entry.name)));
  }
  return row;
}

} // namespace

std::optional<std::string> environment_scope_badge(const SelvorApp &app, const std::string &name) {
  const LibraryCollection *c = sidebar::active_collection(app);
  const bool in_collection = c && named_in(c->environments, name);
  const bool in_global = named_in(app.environments, name) != nullptr;
  if (in_collection && in_global)
    return "Collection · Global";
  if (in_collection)
    return "Collection";
  if (in_global)
    return "Global";
  return std::nullopt;
}

std::optional<std::string> environment_row_id(const SelvorApp &app, const std::string &name) {
  if (const LibraryCollection *c = sidebar::active_collection(app))
    if (const auto *e = named_in(c->environments, name))
      return e->id;
  if (const auto *e = named_in(app.environments, name))
    return e->id;
  return std::nullopt;
}

gui::AnyElement render_env_switcher(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  auto close = [update = f.update](gui::Window &w) {
    update([](shell::ShellState &s) {
      auto &o = s.overlays;
      o.env_switcher_open = false;
      o.env_switcher_creating = false;
      s.field_texts[FieldKind::EnvironmentSearch].clear();
      if (s.focus.focused_field.kind == FieldKind::EnvironmentSearch)
        shell::drop_focus(s);
    });
    w.refresh();
  };
  auto panel = switcher_panel("env-switcher-panel", c);
  panel.child(switcher_search_row(f, FieldKind::EnvironmentSearch));
  const SelvorApp *app = f.shell.app;
  if (app && !f.shell.overlays.env_switcher_creating) {
    sidebar::clamp_environment_highlight(*f.shell.app);
    std::string query(trim_ascii(sidebar::field_text(*app, FieldKind::EnvironmentSearch)));
    auto entries = std::make_shared<const std::vector<EnvSwitchEntry>>(
        sidebar::environment_switch_entries(*app));
    // "Create" stays below the list, where it is always in view.
    std::size_t listed = entries->size();
    if (listed > 0 && entries->back().kind == EnvSwitchEntry::Kind::create)
      --listed;
    panel.child(switcher_divider(c))
        .child(switcher_list("env-switcher-list", listed, app->sidebar.env_list_scroll,
                             [c, update = f.update, app, entries, query](std::size_t i) {
                               return env_row(c, update, *app, (*entries)[i], i, query);
                             }));
    if (listed < entries->size())
      panel.child(gui::div().flex_none().flex_col().px(4).pb(4).child(
          env_row(c, f.update, *app, entries->back(), listed, query)));
    panel.child(switcher_divider(c))
        .child(switcher_footer(
            "An environment applies to the collection and Global tiers together.", c));
  }
  return switcher_overlay("env-switcher-overlay", close, std::move(panel));
}

} // namespace selvor::ui
