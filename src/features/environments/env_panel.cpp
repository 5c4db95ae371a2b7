#include "features/environments/env_panel.h"

#include "app/selvor_app.h"
#include "components/icon_button.h"
#include "components/segmented_control.h"
#include "domain/records/library_tree.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_rows.h"
#include "features/environments/environment_actions.h"
#include "features/request/request_views.h"
#include "features/sidebar/sidebar.h"
#include "features/sidebar/sidebar_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "input/field_view.h"
#include "shell/app_handle.h"
#include "shell/dropdown.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::ui {

namespace {

gui::Hsla mix(gui::Hsla a, gui::Hsla b, float t) {
  return {a.h + (b.h - a.h) * t, a.s + (b.s - a.s) * t, a.l + (b.l - a.l) * t,
          a.a + (b.a - a.a) * t};
}

std::size_t char_count(const std::string &s) {
  std::size_t n = 0;
  for (unsigned char ch : s)
    n += (ch & 0xC0) != 0x80;
  return n;
}

// The key cell grows with its text, within bounds.
float key_width(const std::string &key) {
  float w = (7.5f * static_cast<float>(char_count(key)) + 22.f) / 0.95f;
  return std::clamp(w, 96.f, 240.f);
}

std::size_t enabled_count(const std::vector<EnvVar> &rows) {
  return static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const EnvVar &v) { return v.enabled; }));
}

struct FolderScopeRow {
  std::string name;
  std::string scope_id;
  std::string folder_id;
  std::size_t count = 0;
  std::size_t depth = 0;
};

void collect_folder_scope_rows(const std::vector<CollectionNode> &nodes,
                               const std::string &collection_id, std::size_t depth,
                               std::vector<FolderScopeRow> &out) {
  for (const auto &n : nodes)
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      out.push_back({f->name, "__folder__:" + collection_id + ":" + f->id, f->id,
                     enabled_count(f->variables), depth});
      collect_folder_scope_rows(f->children, collection_id, depth + 1, out);
    }
}

// The collection the collection tier shows: the edited one, else the active request's.
const LibraryCollection *scope_collection(const SelvorApp &app) {
  if (app.env_editing_id)
    for (const auto &c : app.collections()) {
      if (c.id == *app.env_editing_id)
        return &c;
      for (const auto &e : c.environments)
        if (e.id == *app.env_editing_id)
          return &c;
    }
  if (auto scope = sidebar::editing_folder_scope(app))
    return scope->first;
  return sidebar::active_collection(app);
}

gui::Div env_picker_card(const char *id, const ShellColors &c) {
  return picker_card(id, c).top(38).left(0).right(0).gap(4).max_h(440).overflow_y_scroll();
}

gui::Div env_picker_row(std::string id, const ShellColors &c) {
  return picker_row(c).id(std::move(id));
}

gui::AnyElement count_text(std::size_t n, const ShellColors &c) {
  return gui::div()
      .flex_none()
      .font_family("JetBrains Mono")
      .text_size(11)
      .text_color(c.text_placeholder)
      .child(gui::text(std::to_string(n)));
}

gui::AnyElement placeholder_text(const std::string &text, const ShellColors &c) {
  return gui::div().px(6).py(6).text_size(12).text_color(c.text_placeholder).child(gui::text(text));
}

void toggle_collection_picker(SelvorApp &a) {
  auto &m = a.shell.menus;
  bool open = !m.env_collection_picker_open;
  shell::dismiss_overlays(a.shell);
  m.env_collection_picker_open = open;
}

void toggle_folder_picker(SelvorApp &a) {
  auto &m = a.shell.menus;
  bool open = !m.env_folder_picker_open;
  shell::dismiss_overlays(a.shell);
  m.env_folder_picker_open = open;
}

gui::AnyElement collection_picker(const SelvorApp &app, const ShellColors &c,
                                  const AppHandle &weak) {
  const LibraryCollection *current = scope_collection(app);
  bool open = app.shell.menus.env_collection_picker_open;
  auto box = gui::div().relative().w_full().child(
      picker_button("env-collection-picker", open, current ? current->name : "Select collection",
                    c.text_accent, c, weak, toggle_collection_picker));
  if (open) {
    auto card = env_picker_card("env-collection-menu-card", c);
    const auto &library = app.collections();
    if (library.empty())
      card.child(placeholder_text("No collections yet.", c));
    for (std::size_t i = 0; i < library.size(); ++i) {
      const auto &col = library[i];
      bool here = current && current->id == col.id;
      card.child(
          env_picker_row(fmt::format("env-col-opt-{}", i), c)
              .on_mouse_down(gui::MouseButton::left,
                             on_left_press(weak,
                                           [id = col.id](SelvorApp &a, auto &, gui::Window &) {
                                             sidebar::edit_collection_variables(a, id);
                                             a.shell.menus.env_collection_picker_open = false;
                                           }))
              .child(gui::div()
                         .flex_row()
                         .items_center()
                         .gap(7)
                         .grow()
                         .min_w(0)
                         .child(gui::svg(here ? "icons/folder_open.svg" : "icons/folder.svg")
                                    .size(14)
                                    .flex_none()
                                    .color(c.text))
                         .child(gui::div()
                                    .min_w(0)
                                    .whitespace_nowrap()
                                    .overflow_hidden()
                                    .text_ellipsis()
                                    .child(gui::text(col.name))))
              .child(count_text(enabled_count(col.variables), c)));
    }
    box.child(gui::deferred(std::move(card)));
  }
  return box;
}

gui::AnyElement folder_picker(const SelvorApp &app, const ShellColors &c, const AppHandle &weak) {
  auto scope = sidebar::editing_folder_scope(app);
  const LibraryCollection *col = scope ? scope->first : sidebar::active_collection(app);
  bool open = app.shell.menus.env_folder_picker_open;
  auto box = gui::div().relative().w_full().child(
      picker_button("env-folder-picker", open, scope ? scope->second->name : "Select folder",
                    c.text_accent, c, weak, toggle_folder_picker));
  if (open) {
    auto card = env_picker_card("env-folder-menu-card", c);
    std::vector<FolderScopeRow> rows;
    if (col)
      collect_folder_scope_rows(col->items, col->id, 0, rows);
    if (!col)
      card.child(placeholder_text("Open a request from a collection to see its folders.", c));
    else if (rows.empty())
      card.child(placeholder_text("This collection has no folders.", c));
    for (const auto &row : rows) {
      bool here = app.env_editing_id == row.scope_id;
      auto option = env_picker_row("env-folder-menu-" + row.folder_id, c)
                        .on_mouse_down(gui::MouseButton::left,
                                       on_left_press(weak, [id = row.scope_id](SelvorApp &a, auto &,
                                                                               gui::Window &) {
                                         sidebar::set_env_editing_id(a, id);
                                         a.shell.menus.env_folder_picker_open = false;
                                       }));
      if (here)
        option.bg(c.element_hover);
      card.child(
          picker_tree_row(std::move(option), row.depth,
                          gui::div()
                              .flex_row()
                              .items_center()
                              .gap(8)
                              .grow()
                              .min_w(0)
                              .child(gui::svg(here ? "icons/folder_open.svg" : "icons/folder.svg")
                                         .size(14)
                                         .flex_none()
                                         .color(c.text))
                              .child(gui::div()
                                         .grow()
                                         .min_w(0)
                                         .whitespace_nowrap()
                                         .overflow_hidden()
                                         .text_ellipsis()
                                         .child(gui::text(row.name)))
                              .child(count_text(row.count, c)),
                          c));
    }
    box.child(gui::deferred(std::move(card)));
  }
  return box;
}

// A row cell: the field's hosted input, its text kept in step with the row while unfocused.
// Unexpanded, it keeps to one line.
gui::AnyElement row_cell(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                         FieldId f, bool masked, bool expanded, const ShellColors &c) {
  bool focused = app.shell.focus.focused_field == f;
  const std::string *model = sidebar::env_row_text(app, f);
  std::string text = model ? *model : std::string();
  if (masked && !focused) {
    // A secret value shows as dots until its field is entered.
    return gui::div()
        .id(fmt::format("env-var-masked-{}", f.row))
        .grow()
        .min_w(0)
        .h(26)
        .px(8)
        .flex_row()
        .items_center()
        .rounded(13)
        .bg(mix(c.background, c.text, 0.08f))
        .font_family("JetBrains Mono")
        .text_size(12)
        .text_color(c.text_muted)
        .cursor(gui::CursorStyle::ibeam)
        .on_mouse_down(
            gui::MouseButton::left,
            on_left_press(cx.weak_self(), [f](SelvorApp &a, auto &,
                                              gui::Window &) { shell::focus_field(a.shell, f); }))
        .child(gui::text(text.empty() ? std::string() : std::string(8, '*')));
  }
  input::FieldViewArgs args;
  args.field = f;
  args.input = shell::hosted_field_input(app, cx, f);
  if (args.input && !focused && args.input->read().text != text)
    (void)args.input->update(
        [&](input::TextInput &t, input::TextInput::Cx &icx) { t.set_text(text, icx); });
  const auto mode = expanded ? input::InputMode::auto_height : input::InputMode::single_line;
  if (args.input && args.input->read().mode != mode)
    (void)args.input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
      t.mode = mode;
      icx.notify();
    });
  // A field focused before its input existed takes the window focus on the next frame.
  if (args.input && focused && !args.input->read().is_focused(window))
    window.refresh();
  args.focused = focused;
  args.focus_field = [weak = cx.weak_self()](const FieldId &id) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &ctx) {
      shell::focus_field(a.shell, id);
      ctx.notify();
    });
  };
  return input::single_line_field(args)
      .w_full()
      .min_w(0)
      .min_h(26)
      .rounded(13)
      .bg(mix(c.background, c.text, 0.08f))
      .font_family("JetBrains Mono")
      .text_size(12);
}

// The edited environment's name; typing renames it (`rename_edited_environment`). While the
// field is not focused it shows the name the environment has, so a refused name goes back.
gui::AnyElement name_field(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                           const std::string &name, const ShellColors &c) {
  const FieldId f = field(FieldKind::EnvName);
  const bool focused = app.shell.focus.focused_field == f;
  if (!focused)
    app.shell.field_texts[FieldKind::EnvName] = name;
  input::FieldViewArgs args;
  args.field = f;
  args.input = shell::hosted_field_input(app, cx, f);
  if (args.input && !focused && args.input->read().text != name)
    (void)args.input->update(
        [&](input::TextInput &t, input::TextInput::Cx &icx) { t.set_text(name, icx); });
  if (args.input && focused && !args.input->read().is_focused(window))
    window.refresh();
  args.focused = focused;
  args.focus_field = [weak = cx.weak_self()](const FieldId &id) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &ctx) {
      shell::focus_field(a.shell, id);
      ctx.notify();
    });
  };
  return gui::div()
      .id("env-name-row")
      .flex_row()
      .items_center()
      .flex_none()
      .gap(8)
      .px(12)
      .py(6)
      .bg(c.elevated_surface_background)
      .child(
          gui::div().flex_none().text_size(11.5f).text_color(c.text_muted).child(gui::text("Name")))
      .child(
          gui::div()
              .id("env-name")
              .grow()
              .min_w(0)
              .min_h(28)
              .px(2)
              .flex_row()
              .items_center()
              .rounded(6)
              .border(1)
              .border_color(focused ? c.border_focused : c.border_variant)
              .bg(c.background)
              .child(input::single_line_field(args).w_full().min_w(0).min_h(26).text_size(12.5f)));
}

gui::AnyElement variable_row(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                             const EnvVar &v, std::size_t i, bool linked, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  FieldId key_field = field(FieldKind::EnvVarKey, i);
  FieldId value_field = field(FieldKind::EnvVarValue, i);
  bool focused =
      app.shell.focus.focused_field == key_field || app.shell.focus.focused_field == value_field;
  // Only the value shows its whole text, while edited or with full values on, when it does not
  // fit; otherwise the row is a one-line pill.
  const bool expanded = row_fields(app, cx).expands(value_field, v.value);
  auto enabled_box = gui::div()
                         .id(fmt::format("env-var-enabled-{}", i))
                         .size(16)
                         .flex_none()
                         .ml(6)
                         .mr(4)
                         .rounded(5)
                         .border(1.5f)
                         .flex_row()
                         .items_center()
                         .justify_center()
                         .cursor_pointer()
                         .on_mouse_down(gui::MouseButton::left,
                                        on_left_press(weak, [i](SelvorApp &a, auto &, auto &) {
                                          sidebar::toggle_env_variable_enabled(a, i);
                                        }));
  if (v.enabled)
    enabled_box.border_color(c.text_accent)
        .bg(c.text_accent)
        .child(gui::svg("icons/check.svg").size(11).color(c.background));
  else
    enabled_box.border_color(c.border).bg(mix(c.background, c.text, 0.08f));

  auto row = gui::div()
                 .id(fmt::format("env-var-row-{}", i))
                 .flex_row()
                 .items_center()
                 .flex_none()
                 .min_h(34)
                 .p(4)
                 .gap(2)
                 .border(1)
                 .border_color(focused ? c.border_focused : c.border)
                 .rounded(expanded ? 14 : 999)
                 .bg(c.background)
                 .child(std::move(enabled_box))
                 .child(gui::div()
                            .w(key_width(v.key))
                            .flex_none()
                            .text_color(c.text_accent)
                            .child(row_cell(app, window, cx, key_field, false, false, c)))
                 .child(gui::div()
                            .relative()
                            .grow()
                            .min_w(0)
                            .child(row_cell(app, window, cx, value_field, v.secret, expanded, c))
                            .child(cell_width_probe(weak, value_field)))
                 .child(components::icon_button(fmt::format("env-var-secret-{}", i),
                                                v.secret ? "icons/eye-off.svg" : "icons/eye.svg",
                                                v.secret ? c.text_accent : c.text_placeholder,
                                                c.element_hover, {20, 13, 4})
                            .on_mouse_down(gui::MouseButton::left,
                                           on_left_press(weak, [i](SelvorApp &a, auto &, auto &) {
                                             sidebar::toggle_env_variable_secret(a, i);
                                           })));
  if (linked) {
    std::string tip = v.local ? "Local only: kept in <name>.local.yml, gitignored"
                              : "Committed: written to the project's environment file";
    row.child(components::icon_button(fmt::format("env-var-local-{}", i), "icons/hard-drive.svg",
                                      v.local ? c.text_accent : c.text_placeholder, c.element_hover,
                                      {20, 13, 4})
                  .tooltip([tip, c](gui::Window &) -> gui::AnyElement {
                    return gui::div()
                        .px(8)
                        .py(4)
                        .rounded(6)
                        .bg(c.elevated_surface_background)
                        .text_size(12)
                        .text_color(c.text)
                        .child(gui::text(tip));
                  })
                  .on_mouse_down(gui::MouseButton::left,
                                 on_left_press(weak, [i](SelvorApp &a, auto &, auto &) {
                                   sidebar::toggle_env_variable_local(a, i);
                                 })));
  }
  gui::Hsla error_tint = c.error.with_alpha(0.1f);
  row.child(gui::div()
                .id(fmt::format("env-var-delete-{}", i))
                .group("kv-delete")
                .size(26)
                .flex_none()
                .rounded(999)
                .flex_row()
                .items_center()
                .justify_center()
                .cursor_pointer()
                .hover([=](gui::Style &s) { s.background = gui::Fill::solid(error_tint); })
                .child(gui::svg("icons/x.svg").size(13).color(c.text_placeholder))
                .on_mouse_down(gui::MouseButton::left,
                               on_left_press(weak, [i](SelvorApp &a, auto &, auto &) {
                                 shell::dismiss_overlays(a.shell);
                                 sidebar::remove_env_variable_row(a, i);
                               })));
  if (!v.enabled && !focused)
    row.opacity(0.45f);
  return row;
}

gui::AnyElement add_variable_button(const AppHandle &weak, const ShellColors &c) {
  gui::Hsla hover = c.element_hover;
  return gui::div()
      .id("env-add-variable")
      .flex_row()
      .items_center()
      .gap(6)
      .h(28)
      .px(10)
      .rounded(6)
      .flex_none()
      .self_start()
      .text_size(12.5f)
      .text_color(c.text_muted)
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .child(gui::svg("icons/plus.svg").size(13).color(c.text_muted))
      .child(gui::text("Add variable"))
      .on_mouse_down(gui::MouseButton::left, on_left_press(weak, [](SelvorApp &a, auto &, auto &) {
                       sidebar::add_env_variable_row(a);
                     }));
}

gui::AnyElement variables_editor(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                 const ShellColors &c) {
  const auto *rows = sidebar::editing_variables(app);
  if (!rows)
    return gui::div()
        .id("env-variables-empty")
        .grow()
        .min_h(0)
        .pt(20)
        .pb(20)
        .px(16)
        .flex_row()
        .justify_center()
        .bg(c.background)
        .text_size(11.5f)
        .text_color(c.text_placeholder)
        .child(gui::text(app.env_panel_tab == EnvPanelTab::folder
                             ? "Select a folder to edit its variables"
                             : "Select or create an environment to edit its variables"));
  bool linked = sidebar::editing_linked_environment(app);
  auto list =
      gui::div().id("env-variables").flex_col().grow().min_h(0).overflow_y_scroll().p(12).gap(8);
  // A copy: the cells' inputs may be made while the rows are drawn.
  std::vector<EnvVar> shown = *rows;
  if (shown.empty())
    list.child(gui::div()
                   .py(4)
                   .text_size(11.5f)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No variables yet")));
  for (std::size_t i = 0; i < shown.size(); ++i)
    list.child(variable_row(app, window, cx, shown[i], i, linked, c));
  list.child(add_variable_button(cx.weak_self(), c));
  return gui::div().flex_col().grow().min_h(0).bg(c.background).child(std::move(list));
}

} // namespace

gui::AnyElement render_env_scope_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  auto body = gui::div().id("environment-editor").flex_col().grow().min_h(0);
  if (app.env_panel_tab != EnvPanelTab::global) {
    const AppHandle weak = cx.weak_self();
    body.child(gui::div()
                   .flex_none()
                   .px(12)
                   .py(6)
                   .bg(c.elevated_surface_background)
                   .child(app.env_panel_tab == EnvPanelTab::collection
                              ? collection_picker(app, c, weak)
                              : folder_picker(app, c, weak)));
    body.child(gui::div().w_full().h(1).flex_none().bg(c.border_variant));
  }
  if (auto name = sidebar::renamable_environment_name(app)) {
    body.child(name_field(app, window, cx, *name, c));
    body.child(gui::div().w_full().h(1).flex_none().bg(c.border_variant));
  }
  return body.child(variables_editor(app, window, cx, c));
}

} // namespace selvor::ui
