/*
 * Draws the line with the picker's query field and, for branches, the filter button with its menu.
 * picker_query_bar is the entry; it picks the placeholder, brings the text input in line with the
 * model text and hangs the menu on the button while picker_flag is set. The panel state is only
 * read here, and changes go through the ViewUpdate to the picker's own functions. Branch filter,
 * highlighted menu item and open menu are separate fields of that state, so the menu can highlight
 * one item while another is the chosen one.
 */
#include "features/git/picker/picker_query_bar.h"

#include "features/git/git_panel_state.h"
#include "features/git/picker/git_picker.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_view.h"
#include "shell/focus.h"

#include <array>

namespace selvor::ui::git_picker {

namespace cg = collection_git;

namespace {

// The stashes tab is tested first, so a pending remote URL does not change its prompt. The results
// are string literals, so the pointer stays valid for as long as the caller likes.
const char *placeholder_of(const cg::GitPanelState &git, bool stashes_tab) {
  if (stashes_tab)
    return "Select a stash\u2026";
  if (git.pending_remote_url)
    return "Enter a name for this remote\u2026";
  return "Switch or type to create a branch\u2026";
}

// The model text is the source and the input follows it. Without an input entity the field is
// still drawn, but nothing is synchronised.
gui::AnyElement query_field(const PickerQueryInputs &query, const char *placeholder,
                            const PickerContext &cx, gui::Window &window) {
  const FieldId id = field(FieldKind::GitPickerQuery);
  input::FieldViewArgs args;
  args.field = id;
  args.input = query.input;
  args.focused = query.focused;
  // The text is set only where it differs, so an input that already agrees with the model is not
  // disturbed on each frame. The placeholder is set every time, because it can change while the
  // text stays the same.
  if (args.input) {
    (void)args.input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
      // A tab switch or a reopening changes the query under the input.
      if (t.text != query.model)
        t.set_text(query.model, icx);
      t.set_placeholder(placeholder, icx);
    });
    // The model may already name this field as focused while the window has not yet moved its
    // focus there; another frame is asked for so that the two can meet.
    if (args.focused && !args.input->read().is_focused(window))
      window.refresh();
  }
  args.focus_field = [update = cx.update](const FieldId &f) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { cg::focus_picker_field(a, f); });
  };
  // A plain field, not a template one: branch and stash names take no placeholders. Its 10 px
  // padding is the template field's own.
  return input::single_line_field(args)
      .id("git-picker-query")
      .grow()
      .shrink()
      .basis(0)
      .min_w(0)
      .h_full()
      .px(10)
      .text_size(14)
      .border(0)
      .bg(gui::Hsla{});
}

struct FilterItem {
  const char *id;
  const char *label;
};
// An item's place is its filter value: 0 shows all branches, 1 the local and 2 the remote ones.
// Other code compares against 0 and 2, so reordering the entries would change what a choice means.
constexpr std::array<FilterItem, 3> filter_items = {{
    {"git-branch-filter-all", "All Branches"},
    {"git-branch-filter-local", "Local Branches"},
    {"git-branch-filter-remote", "Remote Branches"},
}};

gui::AnyElement filter_menu(const cg::GitPanelState &git, const PickerContext &cx) {
  const GitColors &c = cx.colors;
  auto items = gui::div().flex_col().min_w(200).py(4);
  for (std::size_t i = 0; i < filter_items.size(); ++i) {
    const auto value = static_cast<std::uint8_t>(i);
    // The box is added to every item, with or without its check mark, so that the labels start at
    // the same place.
    auto check = gui::div().size(14).flex_none().flex_row().items_center().justify_center();
    if (git.picker_branch_filter == value)
      check.child(picker_icon("check.svg", c.text_accent));
    items.child(gui::div().w_full().px(4).child(
        gui::div()
            .id(filter_items[i].id)
            .w_full()
            .flex_row()
            .items_center()
            .justify_between()
            .px(6)
            .gap(4)
            .rounded(4)
            .cursor_pointer()
            .when(git.picker_filter_highlight == value,
                  [&](gui::Div &d) { d.bg(c.element_selected); })
            .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
            // The menu takes the press; a completed click chooses.
            .on_mouse_down(gui::MouseButton::left, [](const gui::MouseDownEvent &,
                                                      gui::Window &w) { w.stop_propagation(); })
            .on_click([update = cx.update, value](const gui::MouseUpEvent &, gui::Window &w) {
              // The menu is a child of the filter button, so its clicks are kept from reaching the
              // elements around it.
              w.stop_propagation();
              update([value](SelvorApp &a, gui::Context<SelvorApp> &) {
                cg::set_picker_branch_filter(a, value);
              });
              w.refresh();
            })
            .child(gui::div()
                       .flex_row()
                       .items_center()
                       .gap(4)
                       .child(std::move(check))
                       .child(gui::div()
                                  .text_size(14)
                                  .line_height(gui::LineHeight::factor(1.618f))
                                  .text_color(c.text)
                                  .child(gui::text(filter_items[i].label))))));
  }
  // Placed against the filter button, which is 22 px high: an offset of 24 leaves 2 px between the
  // two. The frame stops presses as well as the items do, because one on its padding would
  // otherwise reach the button and toggle the menu.
  auto frame =
      gui::div()
          .id("git-branch-filter-menu")
          .absolute()
          .rounded(8)
          .border(1)
          .border_color(c.border_variant)
          .bg(c.elevated_surface)
          .shadow({{0, 2}, 3, 0, gui::hsla(0, 0, 0, 0.12f)})
          .shadow({{0, 1}, 0, 0, gui::hsla(0, 0, 0, cx.dark ? 0.06f : 0.03f)})
          .occlude()
          .on_mouse_down(gui::MouseButton::left,
                         [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
          .child(std::move(items));
  // The modal's menu opens downward, the popover's upward.
  if (git.picker_modal)
    frame.top(24).right(-2);
  else
    frame.bottom(24).right(0);
  return gui::deferred(std::move(frame), 2);
}

gui::AnyElement filter_button(const cg::GitPanelState &git, const PickerContext &cx) {
  const GitColors &c = cx.colors;
  const bool active = git.picker_branch_filter != 0;
  auto square = gui::div().relative().size(14).child(
      picker_icon("filter.svg", active ? c.text_accent : c.text));
  // The dot tells that a filter is on even while the menu is closed. Its border has the card's
  // background colour, which sets it apart from the icon it overlaps.
  if (active)
    square.child(gui::div()
                     .id("git-branch-filter-dot")
                     .absolute()
                     .right(-2)
                     .bottom(-2)
                     .size(10)
                     .rounded(9999)
                     .border(2)
                     .border_color(c.elevated_surface)
                     .bg(c.info));
  // The icon comes as an element since it carries the dot. `relative` makes this button the box
  // that the menu's offsets are measured from.
  auto button =
      picker_row_button("git-branch-filter", std::move(square), c)
          .relative()
          .when(active, [&](gui::Div &d) { d.bg(c.element_selected); })
          .tooltip(key_hint_tooltip(c, "Filter Branches",
                                    cg::picker_key_hint_text(true, false, false, false, "k"), {}))
          .on_mouse_down(gui::MouseButton::left,
                         [update = cx.update](const gui::MouseDownEvent &, gui::Window &w) {
                           // Keeps the press from the card, whose own handler would move the focus
                           // to the query.
                           w.stop_propagation();
                           update([](SelvorApp &a, gui::Context<SelvorApp> &) {
                             cg::toggle_picker_filter_menu(a);
                           });
                           w.refresh();
                         });
  // The menu exists only in frames drawn with the flag set, so closing it takes no more than
  // clearing the flag and redrawing.
  if (git.picker_flag)
    button.child(filter_menu(git, cx));
  return button;
}

} // namespace

gui::AnyElement picker_query_bar(const cg::GitPanelState &git, bool stashes_tab,
                                 const PickerContext &cx, const PickerQueryInputs &query,
                                 gui::Window &window) {
  auto bar = gui::div()
                 .id("git-picker-query-bar")
                 .w_full()
                 .h(36)
                 .flex_none()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .pr(10)
                 .gap(4)
                 .child(query_field(query, placeholder_of(git, stashes_tab), cx, window));
  // Stashes have no local or remote kind to filter by. Leaving out the button also leaves out its
  // menu, whatever picker_flag says.
  if (!stashes_tab)
    bar.child(filter_button(git, cx));
  return bar;
}

} // namespace selvor::ui::git_picker
