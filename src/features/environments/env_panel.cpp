/*
 * Builds the environment panel's element tree from an inputs struct worked out beforehand, so the
 * code here looks nothing up in the app while it draws. The panel is a stack of bands ending in
 * the grid of variables. Changes travel the other way: a press or a focus runs through `update`,
 * which hands the app to a function in `sidebar`. Drawing does write to the text inputs it is
 * handed, bringing text, placeholder, mode and masking in step with the row, but it leaves the
 * text of a focused input alone. Rows and their fields are known by index, so ids, focus and
 * handlers must all use the same one.
 */
#include "features/environments/env_panel.h"

#include "components/check_box.h"
#include "components/delete_button.h"
#include "components/icon_button.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_rows.h"
#include "features/request/request_views.h"
#include "features/sidebar/sidebar_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace selvor::ui {

namespace {

// Counts UTF-8 code points, not bytes, by skipping continuation bytes (those of the form
// 10xxxxxx). "é" is 0xC3 0xA9: the first byte masks to 0xC0 and counts, the second masks to 0x80
// and does not, so the result is 1. A combining mark counts as a character of its own.
std::size_t char_count(const std::string &s) {
  std::size_t n = 0;
  for (unsigned char ch : s)
    n += (ch & 0xC0) != 0x80;
  return n;
}

// The key cell grows with its text, within bounds.
float key_width(const std::string &key) {
  // With 10 characters this is (75 + 22) / 0.95, about 102. Up to 9 characters the lower bound of
  // 96 applies, which also gives an empty key a cell wide enough to click; from 28 characters on
  // (232 / 0.95, about 244) the width stays at 240.
  float w = (7.5f * static_cast<float>(char_count(key)) + 22.f) / 0.95f;
  return std::clamp(w, 96.f, 240.f);
}

// A left press that stops there, runs `fn(app)` through `update` and redraws.
template <class F> auto env_press(const shell::ViewUpdate &update, F fn) {
  // Both `update` and `fn` are held by value, because the handler runs long after the drawing call
  // that made it has returned. The handler is not mutable, so `fn` must be callable as const.
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    // Stopped before the change runs, so that a press on a control inside a row or menu does not
    // also count as a press on what encloses it.
    w.stop_propagation();
    update([&](SelvorApp &a, auto &) { fn(a); });
    // The redraw is asked for after the change. Handlers carry row indexes, so after a deletion
    // the rows have to be drawn again for the indexes to match: with row 1 of three gone, the
    // former row 2 is drawn, and answers, as row 1.
    w.refresh();
  };
}

// The menu shell both pickers share. It hangs 38 below the top of the picker's relative box and
// takes that box's width from its left and right edges; a list taller than 440 scrolls inside the
// card. Its menu role goes with the menu_item role of the rows put in it.
gui::Div env_picker_card(const char *id, const ShellColors &c) {
  return picker_card(id, c)
      .accessible({.role = gui::AccessRole::menu})
      .top(38)
      .left(0)
      .right(0)
      .gap(4)
      .max_h(440)
      .overflow_y_scroll();
}

// The id must differ between the rows of one menu; callers pass the option's own element id.
gui::Div env_picker_row(std::string id, const ShellColors &c) {
  return picker_row(c).id(std::move(id)).accessible({.role = gui::AccessRole::menu_item});
}

// Kept from shrinking, so when a row is too narrow the name beside it is cut with an ellipsis and
// the number stays whole.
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

// The button shows the current choice, or a prompt when there is none, and the menu is built only
// while open. The box is relative so that the card is placed against it. Pressing the button goes
// to the toggle in `sidebar`, so whether the menu is open is read from the inputs and not kept
// here.
gui::AnyElement collection_picker(const EnvPickerInputs &in, const ShellColors &c,
                                  const shell::ViewUpdate &update) {
  auto box = gui::div().relative().w_full().child(
      picker_button("env-collection-picker", in.open, in.current.value_or("Select collection"),
                    c.text_accent, c, update, sidebar::toggle_env_panel_collection_picker)
          .accessible({.role = gui::AccessRole::push_button, .expanded = in.open}));
  if (in.open) {
    auto card = env_picker_card("env-collection-menu-card", c);
    // An open menu with no options still shows a line of text, so it does not come up as an empty
    // card.
    if (in.options.empty())
      card.child(placeholder_text("No collections yet.", c));
    for (const EnvPickerOption &col : in.options)
      card.child(
          env_picker_row(col.element_id, c)
              .on_mouse_down(gui::MouseButton::left, env_press(update,
                                                               [id = col.target](SelvorApp &a) {
                                                                 // The collection's id was copied into the handler
                                                                 // from the option's `target`, since the options
                                                                 // belong to the inputs of this one drawing.
                                                                 sidebar::pick_env_panel_collection(
                                                                     a, id);
                                                               }))
              .child(gui::div()
                         .flex_row()
                         .items_center()
                         .gap(7)
                         .grow()
                         .min_w(0)
                         .child(gui::svg(col.shown ? "icons/folder_open.svg" : "icons/folder.svg")
                                    .size(14)
                                    .flex_none()
                                    .color(c.text))
                         .child(gui::div()
                                    .min_w(0)
                                    .whitespace_nowrap()
                                    .overflow_hidden()
                                    .text_ellipsis()
                                    .child(gui::text(col.name))))
              .child(count_text(col.variables_in_force, c)));
    box.child(gui::deferred(std::move(card)));
  }
  return box;
}

// Works like the collection picker, with two differences: the options form a tree, drawn by
// `depth`, and what an option hands on is an editing id, such as
// "__folder__:{collection}:{folder}", and not a bare folder id.
gui::AnyElement folder_picker(const EnvPickerInputs &in, const ShellColors &c,
                              const shell::ViewUpdate &update) {
  auto box = gui::div().relative().w_full().child(
      picker_button("env-folder-picker", in.open, in.current.value_or("Select folder"),
                    c.text_accent, c, update, sidebar::toggle_env_panel_folder_picker)
          .accessible({.role = gui::AccessRole::push_button, .expanded = in.open}));
  if (in.open) {
    auto card = env_picker_card("env-folder-menu-card", c);
    // Two different reasons for an empty menu: no collection to take folders from, and a
    // collection that has none. The first is tested first, as the second message would mislead
    // when there is no collection.
    if (!in.has_collection)
      card.child(placeholder_text("Open a request from a collection to see its folders.", c));
    else if (in.options.empty())
      card.child(placeholder_text("This collection has no folders.", c));
    for (const EnvPickerOption &row : in.options) {
      auto option = env_picker_row(row.element_id, c)
                        .on_mouse_down(gui::MouseButton::left,
                                       env_press(update, [id = row.target](SelvorApp &a) {
                                         sidebar::pick_env_panel_folder(a, id);
                                       }));
      // The folder being shown is marked twice, by this background and by the open-folder icon
      // below. It has to be set before the option is moved into the tree row.
      if (row.shown)
        option.bg(c.element_hover);
      card.child(picker_tree_row(
          std::move(option), row.depth,
          gui::div()
              .flex_row()
              .items_center()
              .gap(8)
              .grow()
              .min_w(0)
              .child(gui::svg(row.shown ? "icons/folder_open.svg" : "icons/folder.svg")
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
              .child(count_text(row.variables_in_force, c)),
          c));
    }
    box.child(gui::deferred(std::move(card)));
  }
  return box;
}

std::function<void(const FieldId &)> focus_env_field_through(const shell::ViewUpdate &update) {
  // Focus asked for by an input goes through the same `sidebar` call as a press on a masked cell,
  // so both ways into a field behave alike. `update` is copied because the input calls this later.
  return [update](const FieldId &id) {
    update([&](SelvorApp &a, auto &) { sidebar::focus_env_panel_field(a, id); });
  };
}

// A row cell: the field's input, its text kept in step with the row while unfocused.
// Unexpanded, it keeps to one line.
gui::AnyElement row_cell(const EnvCellInputs &cell, FieldId f, const char *placeholder,
                         bool focused, bool masked, bool expanded, const ShellColors &c,
                         const shell::ViewUpdate &update) {
  // A secret at rest returns here, before its input is touched, and is drawn as plain text with a
  // press handler that focuses the field; the next drawing then takes the path below. An empty
  // secret shows the placeholder instead of dots. The fixed height of 26 equals the input's
  // minimum height below, so a one-line row keeps its size when the field is entered.
  if (masked && !focused) {
    // A secret at rest shows eight dots whatever its length, so that its length is not shown
    // either; entered, its field stays masked.
    return gui::div()
        .id(fmt::format("env-var-masked-{}", f.row))
        // Its cell of the row, read as drawn.
        .accessible({.role = gui::AccessRole::table_cell})
        .grow()
        .min_w(0)
        .h(26)
        .px(8)
        .flex_row()
        .items_center()
        .rounded(13)
        .bg(components::field_fill(c))
        .font_family("JetBrains Mono")
        .text_size(12)
        .text_color(cell.text.empty() ? c.text_placeholder : c.text_muted)
        .cursor(gui::CursorStyle::ibeam)
        .on_mouse_down(
            gui::MouseButton::left,
            env_press(update, [f](SelvorApp &a) { sidebar::focus_env_panel_field(a, f); }))
        .child(gui::text(cell.text.empty() ? std::string(placeholder) : std::string(8, '*')));
  }
  // The input may be absent, hence the test of `args.input` before each use below.
  input::FieldViewArgs args;
  args.field = f;
  args.input = cell.input;
  // While focused, the input holds what is being typed, and setting the text would overwrite it.
  // The comparison keeps a drawing that changes nothing from updating the input. A masked cell
  // never gets its text here: at rest it has returned above, and past that point it is focused.
  if (args.input && !focused && args.input->read().text != cell.text)
    (void)args.input->update(
        [&](input::TextInput &t, input::TextInput::Cx &icx) { t.set_text(cell.text, icx); });
  const auto mode = expanded ? input::InputMode::auto_height : input::InputMode::single_line;
  if (args.input && args.input->read().placeholder != placeholder)
    (void)args.input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
      t.set_placeholder(placeholder, icx);
    });
  // Both properties are checked together, since a change in either needs the same update. Example:
  // when row 0 was a secret and is deleted, the plain variable that becomes row 0 may be handed an
  // input that is still masked, and this clears it.
  if (args.input && (args.input->read().mode != mode || args.input->read().masked != masked))
    (void)args.input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
      t.mode = mode;
      // A secret stays obscured while it is edited; a row's input serves its later rows too.
      t.masked = masked;
      // Mode and masking are assigned directly, not through a setter that takes the context, so
      // the input is told of the change here.
      icx.notify();
    });
  args.focused = focused;
  args.focus_field = focus_env_field_through(update);
  return input::single_line_field(args)
      .w_full()
      .min_w(0)
      .min_h(26)
      .rounded(13)
      .bg(components::field_fill(c))
      .font_family("JetBrains Mono")
      .text_size(12);
}

// The edited environment's name; typing renames it (`rename_edited_environment`). While the
// field is not focused it shows the name the environment has, so a refused name goes back.
gui::AnyElement name_field(const EnvScopePanelInputs &in, const std::string &name,
                           const ShellColors &c, const shell::ViewUpdate &update) {
  const FieldId f = field(FieldKind::EnvName);
  // The whole FieldId is compared, kind included, so focus in a key or value cell does not count
  // as focus on the name.
  const bool focused = in.focused == f;
  input::FieldViewArgs args;
  args.field = f;
  args.input = in.name_input;
  // Example: the environment is "Stage" and "Stage Two" is typed but refused. The input keeps
  // "Stage Two" while focused; the first drawing after focus leaves finds the two texts different
  // and sets "Stage" again.
  if (args.input && !focused && args.input->read().text != name)
    (void)args.input->update(
        [&](input::TextInput &t, input::TextInput::Cx &icx) { t.set_text(name, icx); });
  args.focused = focused;
  args.focus_field = focus_env_field_through(update);
  args.label = "Name";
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

// A value that is not secret: the window's template field, which colours its placeholders and
// hangs the completion list below it while focused.
gui::AnyElement template_value_cell(const RowFields &fields, const EnvVar &v, FieldId f,
                                    const ShellColors &c) {
  return row_field(&fields, f, v.value, "value", {c.text, false}, c)
      .w_full()
      .min_w(0)
      .min_h(26)
      .px(8)
      .rounded(13)
      .bg(components::field_fill(c))
      .font_family("JetBrains Mono")
      .text_size(12);
}

// Draws one variable as check box, key, value, secret toggle, the local toggle for a linked
// environment, and delete. The index `i` names the row everywhere: in element ids, in the key and
// value FieldIds, and in each handler, which captures it by value. The order of the controls must
// match the column names listed in `variables_editor`.
gui::AnyElement variable_row(const EnvVariableRowInputs &r, std::size_t i, FieldId focused_field,
                             bool linked, const RowFields *fields, const ShellColors &c,
                             const shell::ViewUpdate &update) {
  const EnvVar &v = r.var;
  FieldId key_field = field(FieldKind::EnvVarKey, i);
  FieldId value_field = field(FieldKind::EnvVarValue, i);
  // The row counts as focused for either of its two fields, so its border stays lit when focus
  // moves from the key to the value.
  bool focused = focused_field == key_field || focused_field == value_field;
  // Tab goes from a name to its value and on to the next row's name, as in the header rows; a
  // value drawn as a template field takes its own place.
  if (fields && fields->tab_stop) {
    // The calls are made in reading order: for two secret rows, key 0, value 0, key 1, value 1. A
    // secret value needs its own call because it is drawn by `row_cell` and not as a template
    // field.
    fields->tab_stop(key_field);
    if (v.secret)
      fields->tab_stop(value_field);
  }
  // Only the value shows its whole text, while edited or with full values on, when it does not
  // fit; otherwise the row is a one-line pill.
  const bool expanded = r.expanded;
  auto enabled_box =
      components::check_box(fmt::format("env-var-enabled-{}", i), v.enabled, c)
          .access_name(components::row_box_name(v.key, i))
          .ml(6)
          .mr(4)
          .on_mouse_down(gui::MouseButton::left, env_press(update, [i](SelvorApp &a) {
                           sidebar::toggle_env_variable_enabled(a, i);
                         }));

  // The key cell is fixed at the width worked out from the key, and the value takes what is left.
  // The radius of 999 is far more than half the height of a one-line row, which gives the pill its
  // round ends; an expanded row gets 14, as such ends would cut into several lines of text. A
  // value goes to the template field when `fields` is given and it is not secret; otherwise
  // `row_cell` draws it, masked if secret.
  auto row =
      gui::div()
          .id(fmt::format("env-var-row-{}", i))
          .accessible(gui::table_row_at(i))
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
                     .child(row_cell(r.key, key_field, "key", focused_field == key_field, false,
                                     false, c, update)))
          .child(gui::div()
                     .relative()
                     .grow()
                     .min_w(0)
                     .child(fields && !v.secret ? template_value_cell(*fields, v, value_field, c)
                                                : row_cell(r.value, value_field, "value",
                                                           focused_field == value_field, v.secret,
                                                           expanded, c, update))
                     .child(cell_width_probe(update, value_field, r.value_width)))
          .child(components::icon_button(fmt::format("env-var-secret-{}", i),
                                         v.secret ? "icons/eye-off.svg" : "icons/eye.svg",
                                         v.secret ? c.text_accent : c.text_placeholder,
                                         c.element_hover, {20, 13, 4})
                     .accessible(components::icon_toggle("Secret", v.secret))
                     .on_mouse_down(gui::MouseButton::left, env_press(update, [i](SelvorApp &a) {
                                      sidebar::toggle_env_variable_secret(a, i);
                                    })));
  // Whether a variable is local matters only where the environment is written to a project file,
  // so an unlinked list has no such toggle.
  if (linked) {
    std::string tip = v.local ? "Local only: kept in <name>.local.yml, gitignored"
                              : "Committed: written to the project's environment file";
    // The text and colours are copied into the tooltip's builder, which runs when the tooltip is
    // shown, after this function's locals are gone.
    row.child(components::icon_button(fmt::format("env-var-local-{}", i), "icons/hard-drive.svg",
                                      v.local ? c.text_accent : c.text_placeholder, c.element_hover,
                                      {20, 13, 4})
                  .tooltip([tip, c](gui::Window &) -> gui::AnyElement {
                    return gui::div()
                        .flex_row()
                        .items_center()
                        .gap(6)
                        .px(8)
                        .py(4)
                        .rounded(6)
                        .bg(c.elevated_surface_background)
                        .text_size(12)
                        .text_color(c.text)
                        .child(gui::svg("icons/hard-drive.svg").size(13).color(c.text_accent))
                        .child(gui::text(tip));
                  })
                  .on_mouse_down(gui::MouseButton::left, env_press(update, [i](SelvorApp &a) {
                                   sidebar::toggle_env_variable_local(a, i);
                                 })));
  }
  row.child(components::row_delete_button(gui::ElementId(fmt::format("env-var-delete-{}", i)), c)
                .on_mouse_down(gui::MouseButton::left, env_press(update, [i](SelvorApp &a) {
                                 sidebar::delete_env_variable_row(a, i);
                               })));
  // A disabled row is faded, but not while one of its fields is focused, so that its text can be
  // read at full strength during editing.
  if (!v.enabled && !focused)
    row.opacity(0.45f);
  return row;
}

gui::AnyElement variables_editor(const EnvScopePanelInputs &in, const ShellColors &c,
                                 const shell::ViewUpdate &update) {
  // Missing rows and an empty list are different cases. Without a list there is nothing to add a
  // variable to, so only a hint is shown; an empty list goes on below and still gets its add
  // button. The hint has one wording for folders and one shared by the collection and global tabs.
  if (!in.rows)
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
        .child(gui::text(in.tab == EnvPanelTab::folder
                             ? "Select a folder to edit its variables"
                             : "Select or create an environment to edit its variables"));
  auto list =
      gui::div().id("env-variables").flex_col().grow().min_h(0).overflow_y_scroll().p(12).gap(8);
  if (in.rows->empty())
    list.child(gui::div()
                   .accessible({.role = gui::AccessRole::label})
                   .py(4)
                   .text_size(11.5f)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No variables yet")));
  // A grid to a reader, each row's controls in their columns.
  std::vector<std::string> columns{"Enabled", "Key", "Value", "Secret"};
  // "Local" goes between "Secret" and "Delete", where `variable_row` puts its toggle under the
  // same condition. That makes six columns for a linked environment and five otherwise; a control
  // added to the row needs its name at the same place here.
  if (in.linked)
    columns.emplace_back("Local");
  columns.emplace_back("Delete");
  auto grid =
      gui::div()
          .accessible(
              {.role = gui::AccessRole::table, .name = "Variables", .columns = std::move(columns)})
          .flex_col()
          .gap(8);
  // `i` is the position in the full list, with disabled rows counted too, since the handlers
  // address variables by it.
  for (std::size_t i = 0; i < in.rows->size(); ++i)
    grid.child(variable_row((*in.rows)[i], i, in.focused, in.linked, in.fields, c, update));
  // The grid is attached only when it has rows, so a screen reader is not told of a table with
  // nothing in it; the "No variables yet" label stands in its place.
  if (!in.rows->empty())
    list.child(std::move(grid));
  // Inside the scrolling list and after the rows, so it moves down as variables are added.
  list.child(render_add_row_button("env-add-variable", "Add variable",
                                   sidebar::add_env_variable_row, c, update));
  return gui::div().flex_col().grow().min_h(0).bg(c.background).child(std::move(list));
}

// Which list the rows below are: its name, and its collection's (or "Workspace").
gui::AnyElement target_header(const std::pair<std::string, std::string> &target,
                              const ShellColors &c) {
  // The list's name may shrink and the place it lives in takes the remaining width. Both stay on
  // one line and end in an ellipsis when cut, so long names do not make the band taller.
  return gui::div()
      .id("env-panel-target")
      .flex_row()
      .items_center()
      .flex_none()
      .gap(6)
      .px(12)
      .py(6)
      .bg(c.elevated_surface_background)
      .text_size(11.5f)
      .child(gui::div().flex_none().text_color(c.text_muted).child(gui::text("Editing")))
      .child(gui::div()
                 .shrink()
                 .min_w(0)
                 .whitespace_nowrap()
                 .overflow_hidden()
                 .text_ellipsis()
                 .text_color(c.text)
                 .child(gui::text(target.first)))
      .child(gui::div().flex_none().text_color(c.text_placeholder).child(gui::text("\u00b7")))
      .child(gui::div()
                 .grow()
                 .min_w(0)
                 .whitespace_nowrap()
                 .overflow_hidden()
                 .text_ellipsis()
                 .text_color(c.text_muted)
                 .child(gui::text(target.second)));
}

} // namespace

// The bands come in a fixed order: what is edited, the picker, the environment's name, the
// variables. The first three depend on the inputs; the last is always added, and itself deals with
// there being no list.
gui::AnyElement env_scope_panel_view(const EnvScopePanelInputs &in, const ShellColors &c,
                                     const shell::ViewUpdate &update) {
  auto body = gui::div().id("environment-editor").flex_col().grow().min_h(0);
  if (in.target) {
    body.child(target_header(*in.target, c));
    body.child(gui::div().w_full().h(1).flex_none().bg(c.border_variant));
  }
  // The global tab has no picker here; the other two share `in.picker`, whose options are read as
  // collections or as folders depending on the tab, so the inputs must be filled for the same tab.
  if (in.tab != EnvPanelTab::global) {
    body.child(gui::div()
                   .flex_none()
                   .px(12)
                   .py(6)
                   .bg(c.elevated_surface_background)
                   .child(in.tab == EnvPanelTab::collection
                              ? collection_picker(in.picker, c, update)
                              : folder_picker(in.picker, c, update)));
    // Each optional band brings its own dividing line, so a band left out leaves no stray line
    // behind.
    body.child(gui::div().w_full().h(1).flex_none().bg(c.border_variant));
  }
  // The name is present only when there is one to edit here; without it the rename field is left
  // out and the variables follow directly.
  if (in.name) {
    body.child(name_field(in, *in.name, c, update));
    body.child(gui::div().w_full().h(1).flex_none().bg(c.border_variant));
  }
  return body.child(variables_editor(in, c, update));
}

} // namespace selvor::ui
