/*
 * Lays out the scripts panel as a column: Collection and Folder tabs, the scope picker, the tabs
 * of the script kinds and the editor. What is shown depends on `SidebarState` and on the prepared
 * `ScriptsPanelInputs`; the view holds no state of its own. A press goes through
 * `shell::ViewUpdate` to a function in `sidebar`, and the window is then refreshed so that the new
 * state is drawn. The lower parts appear step by step: the picker needs a collection, and the kind
 * tabs and the editor need a chosen scope.
 */
#include "features/sidebar/scripts_panel.h"

#include "features/sidebar/picker_parts.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "features/sidebar/sidebar_state.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/dropdown.h"

#include <array>

namespace selvor::ui {

namespace {

using sidebar::ScriptScopeRef;

// The order of the tabs. `ScriptsPanelInputs::has_script` is read with the same index, so it has
// to be filled in this order.
constexpr std::array<ScriptKind, 3> kinds = {ScriptKind::before_request, ScriptKind::after_response,
                                             ScriptKind::tests};

// A left press that stops there, runs `fn` on the app and redraws.
template <class F> auto press_with(const shell::ViewUpdate &update, F fn) {
  // `update` and `fn` are held by value because the handler runs later, after the function that
  // built the row has returned. The refresh comes after the change.
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a, auto &) { fn(a); });
    w.refresh();
  };
}

gui::Div segmented(const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .p(2)
      .gap(2)
      .rounded(6)
      .border(1)
      .border_color(c.border.with_alpha(0.6f))
      .bg(c.element_background);
}

// One look for the scope tabs and the kind tabs. They grow and shrink to fill the row; the caller
// adds the press handler and the label.
gui::Div tab(gui::ElementId id, bool selected, const ShellColors &c) {
  const gui::Hsla hover = c.element_hover;
  auto t = gui::div()
               .id(std::move(id))
               .flex_row()
               .grow()
               .shrink()
               .items_center()
               .justify_center()
               .gap(4)
               .h(24)
               .px(10)
               .rounded(4)
               .cursor_pointer()
               .text_size(11.5f)
               .whitespace_nowrap()
               .text_color(selected ? c.text_accent : c.text_muted);
  // Only an unselected tab gets a hover fill, so the tint of the selected one stays put under the
  // pointer.
  if (selected)
    t.bg(c.background.towards(c.text_accent, 0.1f));
  else
    t.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  return t;
}

gui::AnyElement scope_tabs(const sidebar::SidebarState &state, const shell::ViewUpdate &update,
                           const ShellColors &c) {
  // The two tabs share the row's width equally.
  auto row = segmented(c).w_full();
  const char *labels[] = {"Collection", "Folder"};
  // Index 0 is Collection and 1 is Folder, so `i == 1` serves both as the test for the selected
  // tab and as the value to set. The basis of 0 makes the widths independent of the label lengths.
  for (std::size_t i = 0; i < 2; ++i)
    row.child(tab(gui::ElementId("scripts-tab", i), state.scripts_scope_is_folder == (i == 1), c)
                  .basis(0)
                  .on_mouse_down(gui::MouseButton::left,
                                 press_with(update,
                                            [i](SelvorApp &a) {
                                              sidebar::set_scripts_scope_is_folder(a, i == 1);
                                            }))
                  .child(gui::text(labels[i])));
  return row;
}

gui::AnyElement option_row(const sidebar::SidebarState &state, const sidebar::ScopeOption &o,
                           const shell::ViewUpdate &update, const ShellColors &c) {
  // The first test is needed because two empty optionals compare equal: without it, every heading
  // would look current while no scope is chosen.
  const bool current = o.scope && o.scope == state.scripts_scope;
  // An option without a scope is a heading: it takes the bare frame, with no pointer cursor and no
  // hover fill, in a fainter colour.
  auto row = o.scope ? picker_row(c) : picker_row_frame(c).text_color(c.text_placeholder);
  row.id(o.element_id);
  // The row is moved in and assigned back, so the background and the press handler below go onto
  // the finished row.
  row = picker_tree_row(
      std::move(row), o.depth,
      gui::div()
          .flex_row()
          .items_center()
          .gap(7)
          .grow()
          .min_w(0)
          .child(
              gui::svg(current ? "icons/folder_open.svg" : "icons/folder.svg").size(14).flex_none())
          .child(gui::div()
                     .grow()
                     .min_w(0)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     .text_ellipsis()
                     .child(gui::text(o.label)))
          .child(gui::div()
                     .flex_none()
                     .font_family("JetBrains Mono")
                     .text_size(11)
                     .text_color(c.text_placeholder)
                     .child(gui::text(std::to_string(o.script_count)))),
      c);
  if (current)
    row.bg(c.element_hover);
  // The scope is copied into the handler, which therefore does not refer to `o` or to the list of
  // options it came from.
  if (o.scope)
    row.on_mouse_down(gui::MouseButton::left, press_with(update, [scope = *o.scope](SelvorApp &a) {
                        sidebar::set_scripts_panel_scope(a, scope);
                      }));
  else
    // A heading chooses nothing, but a press on it is still inside the open list: stopped
    // here, it does not reach the window's outside press, which would close the list.
    row.on_mouse_down(gui::MouseButton::left,
                      [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
  return row;
}

gui::AnyElement scope_picker(const sidebar::SidebarState &state, const ScriptsPanelInputs &in,
                             const shell::ViewUpdate &update, const ShellColors &c) {
  const bool open = in.scope_menu_open;
  auto button =
      picker_button("scripts-scope-picker", open, in.picker_label, open ? c.text_accent : c.text, c,
                    update, sidebar::toggle_scope_picker);
  // The relative box is what the card's `top` and `left` are measured from: the button is 32 px
  // high, so 38 leaves a gap of 6 px below it.
  auto box = gui::div().relative().w_full().child(std::move(button));
  if (open) {
    // Built only while the menu is open. Beyond 440 px the list scrolls, and its wheel events stop
    // at the card, so they do not go on to whatever lies behind it.
    auto card = picker_card("scripts-menu-card", c)
                    .top(38)
                    .left(0)
                    .w_full()
                    .gap(4)
                    .max_h(440)
                    .overflow_y_scroll()
                    .on_scroll_wheel([](const gui::ScrollWheelEvent &, gui::Window &w) {
                      w.stop_propagation();
                    });
    for (const auto &o : in.scope_options)
      card.child(option_row(state, o, update, c));
    // The card is wrapped in `deferred` and not added as a plain child, since it hangs over the
    // kind tabs and the editor that come later in the column.
    box.child(gui::deferred(std::move(card)));
  }
  return gui::div()
      .flex_none()
      .px(12)
      .py(6)
      .bg(c.elevated_surface_background)
      .child(std::move(box));
}

gui::AnyElement kind_tabs(const sidebar::SidebarState &state, const ScriptsPanelInputs &in,
                          const shell::ViewUpdate &update, const ShellColors &c) {
  auto row = segmented(c).w_full();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const ScriptKind kind = kinds[i];
    const bool selected = state.scripts_kind == kind;
    auto t = tab(gui::ElementId("scripts-kind", i), selected, c)
                 .on_mouse_down(
                     gui::MouseButton::left,
                     [update, kind](const gui::MouseDownEvent &, gui::Window &w) {
                       // Unlike the handlers made by `press_with`, this one does not stop the
                       // press, which goes on to the handlers further out.
                       update([&](SelvorApp &a, auto &) { sidebar::pick_script_kind(a, kind); });
                       w.refresh();
                     })
                 .child(gui::text(std::string(sidebar::script_kind_label(kind))));
    // A small dot marks a kind that has a script in this scope, so it can be seen without opening
    // the tab.
    if (in.has_script[i])
      t.child(gui::div().size(5).rounded(999).bg(selected ? c.text_accent : c.text_placeholder));
    row.child(std::move(t));
  }
  return gui::div()
      .flex_none()
      .px(12)
      .pb(6)
      .bg(c.elevated_surface_background)
      .child(std::move(row));
}

gui::AnyElement empty_state(const char *text, const ShellColors &c) {
  return gui::div()
      .p(16)
      .text_size(12.5f)
      .line_height(gui::LineHeight::px(18))
      .text_color(c.text_placeholder)
      .child(gui::text(text));
}

} // namespace

gui::AnyElement scripts_panel_view(const sidebar::SidebarState &state, const ScriptsPanelInputs &in,
                                   const ShellColors &c, const shell::ViewUpdate &update) {
  // A function and not a single element, because each use needs a divider of its own to hand to
  // its parent.
  auto divider = [&] { return gui::div().w_full().h(1).flex_none().bg(c.border_variant); };
  auto content = gui::div()
                     .flex_col()
                     .grow()
                     .min_h(0)
                     .child(gui::div()
                                .flex_none()
                                .px(12)
                                .py(6)
                                .bg(c.elevated_surface_background)
                                .child(scope_tabs(state, update, c)))
                     .child(divider());
  const bool has_collections = in.has_collections;
  if (has_collections)
    content.child(scope_picker(state, in, update, c));
  const auto &scope = state.scripts_scope;
  // Checked before the scope, as without collections there is nothing to pick and the advice is to
  // create one. The picker was left out above for the same reason.
  if (!has_collections)
    return content.child(
        empty_state("Create a collection to add scripts that run for every request in it.", c));
  // With the Folder tab active, no scope is taken to mean that the collection has no folders; with
  // the Collection tab, that none has been picked yet.
  if (!scope)
    return content.child(empty_state(
        state.scripts_scope_is_folder
            ? "This collection has no folders. Add one in the sidebar, or use the Collection tab "
              "for scripts that run for the whole collection."
            : "Pick a collection to add scripts that run for every request in it.",
        c));
  // `in.editor` is called only here, so the editor is not built while one of the empty texts is
  // shown.
  return content.child(kind_tabs(state, in, update, c)).child(divider()).child(in.editor());
}

} // namespace selvor::ui
