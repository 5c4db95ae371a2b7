/*
 * Builds the picker's elements in two shapes: a modal card with a tab each for branches and
 * stashes, and a branch-only popover hung from the git panel's button. Both views draw from
 * PickerInputs, which brings the matched rows, the query and the selection, while GitPanelState
 * supplies the tab, the filter and the scroll state. That scroll state, git.picker_list, is shared
 * by both lists, so it is reset for the current rows before a list is laid out from it. The mouse
 * handlers here change the app through the update callback, then refresh the window so that the
 * next frame shows the result.
 */
#include "features/git/picker/git_picker_view.h"

#include "components/button.h"
#include "domain/git/branch_rules.h"
#include "domain/response/stored_body.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/picker/git_picker.h"
#include "features/git/picker/picker_query_bar.h"
#include "features/git/picker/picker_rows.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <chrono>
#include <variant>

namespace selvor::ui::git_picker {

namespace cg = collection_git;
namespace dg = ::selvor::git;

namespace {

// Passes false for the platform modifier, so a hint here is made of Ctrl, Alt and Shift alone:
// hint(false, true, false, "1") asks for Alt with 1.
std::string hint(bool ctrl, bool alt, bool shift, std::string_view key) {
  return cg::picker_key_hint_text(ctrl, alt, shift, false, key);
}

gui::AnyElement divider(const GitColors &c) {
  return gui::div().w_full().h(1).flex_none().bg(c.border_variant);
}

// The index does two jobs: compared with current it decides the selected look, and on a press it
// is the tab handed to switch_picker_tab. It must therefore match the numbering of git.picker_tab,
// where 1 is the stashes.
gui::AnyElement tab_button(const PickerContext &cx, std::size_t current, const char *id,
                           const char *label, std::size_t index, std::string key_hint,
                           const char *tooltip) {
  const GitColors &c = cx.colors;
  const bool selected = current == index;
  // Scales the theme's own alpha instead of replacing it, so an alpha of 0.5 becomes 0.3. The
  // frame in tab_row uses the same formula, and the two must agree for the lines to look like one.
  const gui::Hsla line = c.border.with_alpha(c.border.a * 0.6f);
  components::ButtonLook look{.height = 22,
                              .padding_x = 8,
                              .radius = 0,
                              .text = selected ? c.text_accent : c.text,
                              .text_size = 14,
                              .fixed = false,
                              .centred = true};
  // The selected tab gets a fixed tint, one tenth accent over the editor background. The hover
  // fill goes to the other tab, so hovering signals a tab that can be switched to.
  if (selected)
    look.fill = c.editor_background.blend(c.text_accent.with_alpha(0.1f));
  else
    look.hover_fill = c.element_hover;
  auto tab =
      components::button(id, label, look)
          .line_height(gui::LineHeight::factor(1.618f))
          .tooltip(ui::git::text_tooltip(c, tooltip, std::move(key_hint)))
          .on_mouse_down(gui::MouseButton::left,
                         [update = cx.update, index](const gui::MouseDownEvent &, gui::Window &w) {
                           // The tabs sit inside the modal, whose root dismisses the picker on a
                           // left press; stopping the event here keeps a tab press from bubbling
                           // up to it.
                           w.stop_propagation();
                           update([index](SelvorApp &a, gui::Context<SelvorApp> &) {
                             cg::switch_picker_tab(a, index);
                           });
                           w.refresh();
                         });
  // The line between the tabs belongs to the first one alone; if both drew it, it would be
  // doubled.
  if (index == 0)
    tab.border(gui::layout::Edges{0, 1, 0, 0}).border_color(line);
  return tab;
}

gui::AnyElement tab_row(const PickerContext &cx, std::size_t current) {
  const GitColors &c = cx.colors;
  return gui::div().w_full().flex_none().flex_row().pt(8).px(8).pb(2).child(
      gui::div()
          .id("git-picker-tabs")
          .flex_row()
          .border(1)
          .border_color(c.border.with_alpha(c.border.a * 0.6f))
          .rounded(6)
          .overflow_hidden()
          .child(tab_button(cx, current, "git-picker-tab-branches", "Branches", 0,
                            hint(false, true, false, "1"), "Toggle Branch Picker"))
          .child(tab_button(cx, current, "git-picker-tab-stashes", "Stashes", 1,
                            hint(false, true, false, "2"), "Toggle Stash Picker")));
}

// Picks the footer buttons by the first case that fits: a pending remote URL, then a lone row that
// is no branch, then a selected create row with a default branch known, then Delete and Switch. No
// value means that the card gets no footer.
std::optional<gui::AnyElement> branches_footer(const cg::GitPanelState &git,
                                               const PickerInputs &in) {
  const PickerContext &cx = in.context;
  const GitColors &c = cx.colors;
  auto buttons = gui::div().flex_row().items_center().gap(4);
  const auto &rows = in.branch_rows;
  const std::size_t at = cx.selected;
  // An index at or past the end gives null instead of a bad read; with an empty list even 0 fails
  // the test. The cases below must allow for null.
  const dg::PickerRow *selected = at < rows->size() ? &(*rows)[at] : nullptr;
  const auto create_buttons = [&] {
    if (cx.default_branch)
      buttons.child(create_from_default_button(cx.default_branch->first, cx));
    buttons.child(create_branch_button(cx));
  };
  // Tested before the rows, so while a remote URL is pending Confirm is the sole button, whatever
  // is selected.
  if (git.pending_remote_url) {
    buttons.child(picker_footer_button(
        "git-picker-confirm-remote", "Confirm", hint(false, false, false, "enter"), c,
        [](SelvorApp &a) { cg::confirm_picker_selection(a, false); }, cx.update));
  } else if (rows->size() == 1 && !std::holds_alternative<dg::BranchRow>(rows->front())) {
    // A single row that is neither a branch nor a create row leaves nothing for these buttons to
    // act on, so the footer is dropped. Calling front() relies on the size test just made.
    if (!std::holds_alternative<dg::CreateBranchRow>(rows->front()))
      return std::nullopt;
    create_buttons();
  } else if (cx.default_branch && selected &&
             std::holds_alternative<dg::CreateBranchRow>(*selected)) {
    create_buttons();
  } else {
    const auto *branch = selected ? std::get_if<dg::BranchRow>(selected) : nullptr;
    // Git refuses to delete the checked-out branch, so Delete is left out when that row is
    // selected. The handler asks for the selected index when pressed instead of capturing this
    // frame's, so it follows a selection that has moved since. It passes force as false.
    if (!branch || !branch->branch.is_current)
      buttons.child(picker_footer_button(
          "git-picker-delete", "Delete", hint(true, false, true, "backspace"), c,
          [](SelvorApp &a) { cg::delete_picker_branch(a, cg::picker_selected_index(a), false); },
          cx.update));
    buttons.child(picker_footer_button(
        "git-picker-switch", "Switch", hint(false, false, false, "enter"), c,
        [](SelvorApp &a) { cg::confirm_picker_selection(a, false); }, cx.update));
  }
  return gui::AnyElement(picker_footer_bar(c).id("git-picker-footer").child(std::move(buttons)));
}

// The stash at the clamped selection: its own index, not its place in the list.
std::optional<std::size_t> selected_stash(SelvorApp &app) {
  const auto matches = cg::matched_stashes(app);
  const std::size_t at = cg::picker_selected_index(app);
  if (at >= matches->size())
    return std::nullopt;
  // If the query leaves one match, the stash numbered 4, the selection is 0 but the result is 4,
  // which is the number the stash operations take.
  return (*matches)[at].stash.index;
}

gui::AnyElement stashes_footer(const PickerContext &cx) {
  const GitColors &c = cx.colors;
  // Turns a function taking a stash index into a button handler. The stash is looked up at the
  // press, and with none selected the press does nothing. The inner lambda copies fn because it
  // outlives this call.
  const auto on_selected = [](void (*fn)(SelvorApp &, std::size_t)) {
    return [fn](SelvorApp &a) {
      if (const auto index = selected_stash(a))
        fn(a, *index);
    };
  };
  // Drop and View act on the stash index, while Pop and Apply go through confirm_picker_selection,
  // with secondary true for Pop and false for Apply.
  return picker_footer_bar(c)
      .id("git-picker-footer")
      .gap(2)
      .flex_wrap()
      // Drop asks first, as the stash page does: a dropped stash is lost work.
      .child(picker_footer_button("git-picker-drop-stash", "Drop",
                                  hint(true, false, true, "backspace"), c,
                                  on_selected(cg::ask_drop_stash), cx.update))
      .child(picker_footer_button("git-picker-view-stash", "View", hint(true, false, true, "v"), c,
                                  on_selected(cg::view_picker_stash), cx.update))
      .child(picker_footer_button(
          "git-picker-pop-stash", "Pop", hint(true, false, false, "enter"), c,
          [](SelvorApp &a) { cg::confirm_picker_selection(a, true); }, cx.update))
      .child(picker_footer_button(
          "git-picker-apply-stash", "Apply", hint(false, false, false, "enter"), c,
          [](SelvorApp &a) { cg::confirm_picker_selection(a, false); }, cx.update));
}

void stashes_tab(cg::GitPanelState &git, const PickerInputs &in, gui::Div &card) {
  const PickerContext &cx = in.context;
  const auto &matches = in.stashes;
  // A fingerprint of what the list shows; a change in it marks the list as new. The separator
  // keeps neighbouring numbers apart: generation 1 with 23 stashes and generation 12 with 3 would
  // otherwise both begin "123".
  const std::string inputs = std::to_string(git.stashes_generation) + '\x1f' +
                             std::to_string(git.stashes.size()) + '\x1f' + in.query + '\x1f' +
                             std::to_string(matches->size());
  // Taken even for an empty list, so that coming back to the branches starts them at the top.
  reset_picker_list(git, 1, siphash13(inputs), matches->size());
  // Returning here also skips the footer, as there is no stash to act on.
  if (matches->empty()) {
    card.child(picker_empty_message("git-stash-empty", "No stashes found", cx.colors));
    return;
  }
  // The wrapper is relative so that the absolute scrollbar strip is placed against it and lies
  // over the rows' right edge without narrowing them.
  card.child(gui::div()
                 .id("git-stash-rows")
                 .relative()
                 .w_full()
                 .flex_col()
                 .flex_none()
                 .overflow_hidden()
                 .py(4)
                 .child(gui::list("git-stash-rows-scroll", git.picker_list,
                                  [cx, matches](std::size_t i, gui::Window &) {
                                    // cx and matches are captured by copy, so drawing a row does
                                    // not depend on the references this function was given.
                                    return render_stash_row(cx, *matches, i);
                                  })
                            .w_full()
                            .h(list_height(git.picker_list, nullptr, 50)))
                 .child(gui::div()
                            .id("git-stash-rows-scrollbar")
                            .absolute()
                            .top(0)
                            .right(0)
                            .w(14)
                            .h_full()
                            .child(picker_list_scrollbar(git, cx))));
  card.child(stashes_footer(cx));
}

// The Branches list's rows for this frame; its scroll state starts at the top when they change.
std::shared_ptr<const BranchListData> branch_list_data(cg::GitPanelState &git,
                                                       const PickerInputs &in) {
  auto data = std::make_shared<BranchListData>();
  data->rows = in.branch_rows;
  if (data->rows->empty())
    return data;
  // Filter 0 shows all branches, so the flag is true just for the local and remote filters. The
  // entries are a separate sequence from the rows, and the scroll state below counts entries.
  data->entries = dg::picker_list_items(*data->rows, git.picker_branch_filter != 0);
  data->remotes = git.remote_icons;
  // The leading "1" or "0" tells a pending URL, even an empty one, from none. The filter is
  // included because changing it must restart the list even if the entry count stays the same.
  std::string inputs = std::to_string(git.branches_generation) + '\x1f' +
                       std::to_string(git.branches.size()) + '\x1f' +
                       std::to_string(git.picker_branch_filter) + '\x1f' + in.query + '\x1f' +
                       (git.pending_remote_url ? "1" + *git.pending_remote_url : "0") + '\x1f' +
                       std::to_string(data->entries.size());
  // Must follow the building of the entries, whose count it needs. The 0 stands for the branches
  // tab, where stashes_tab passes 1, so the shared scroll state can tell the lists apart.
  reset_picker_list(git, 0, siphash13(inputs), data->entries.size());
  return data;
}

} // namespace

gui::AnyElement branch_picker_popover_view(cg::GitPanelState &git, const PickerInputs &in,
                                           gui::Window &window) {
  const PickerContext &pc = in.context;
  auto card = picker_card(pc, 320);
  // The argument is evaluated first, so the scroll state is reset before the rows are rendered
  // from it. Rows come above the query bar because the card opens upward, which keeps the query
  // next to the button.
  if (auto rows = render_branch_picker_rows(git, pc, branch_list_data(git, in)))
    card.child(std::move(*rows));
  card.child(divider(pc.colors));
  card.child(picker_query_bar(git, false, pc, in.query_field, window));
  // Drawn outside the root view, the card carries the root's key listeners itself: without
  // them Enter and the arrows in its query field reach nothing.
  if (in.key_listeners)
    card = in.key_listeners(std::move(card));
  // Opens upward: the card's bottom-left corner 4 px above the host's top-left one, moved back
  // inside a window too small for it.
  return gui::div().absolute().top(0).left(0).size(0).child(
      gui::anchored_here({0, -4}, gui::AnchorCorner::bottom_left, 8, std::move(card)));
}

gui::AnyElement panel_branch_button_view(const GitColors &c, const shell::ViewUpdate &update,
                                         gui::AnyElement label,
                                         std::optional<gui::AnyElement> popover) {
  // Relative positioning makes the button the origin for the popover, whose zero-size box sits at
  // its top-left corner. The zero minimum width lets a long branch name shrink in a tight header.
  auto button = components::button("git-branch", std::move(label), ui::git::header_button_look(c))
                    .relative()
                    .min_w(0)
                    .tooltip(ui::git::text_tooltip(c, "Switch Branch"))
                    .on_mouse_down(gui::MouseButton::left,
                                   [update](const gui::MouseDownEvent &, gui::Window &w) {
                                     w.stop_propagation();
                                     update([](SelvorApp &a, gui::Context<SelvorApp> &) {
                                       cg::toggle_panel_branch_picker(a);
                                     });
                                     w.refresh();
                                   });
  if (popover)
    button.child(std::move(*popover));
  return button;
}

gui::AnyElement git_picker_modal_view(cg::GitPanelState &git, const PickerInputs &in,
                                      gui::Window &window) {
  const PickerContext &pc = in.context;
  const std::size_t tab = git.picker_tab;
  auto card = picker_card(pc, 544);
  card.child(tab_row(pc, tab));
  // The flag tells the query bar that it serves the stashes; the popover passes false since it
  // lists branches alone.
  card.child(picker_query_bar(git, tab == 1, pc, in.query_field, window));
  card.child(divider(pc.colors));
  if (tab == 1) {
    stashes_tab(git, in, card);
  } else {
    if (auto rows = render_branch_picker_rows(git, pc, branch_list_data(git, in)))
      card.child(std::move(*rows));
    // Built apart from the rows, as either may be absent without the other.
    if (auto footer = branches_footer(git, in))
      card.child(std::move(*footer));
  }
  // The root covers its whole container and occludes what lies beneath, so the mouse does not
  // reach the page behind. A left press that gets this far dismisses the picker.
  return gui::div()
      .id("git-picker-modal")
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .flex_col()
      .items_center()
      .pt(80)
      .occlude()
      .on_mouse_down(
          gui::MouseButton::left,
          [update = pc.update](const gui::MouseDownEvent &, gui::Window &w) {
            w.stop_propagation();
            update([](SelvorApp &a, gui::Context<SelvorApp> &) { cg::dismiss_git_picker(a); });
            w.refresh();
          })
      .child(std::move(card));
}

} // namespace selvor::ui::git_picker
