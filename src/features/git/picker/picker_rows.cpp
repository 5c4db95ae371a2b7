/*
 * Draws the rows of the picker's two lists and keeps the state of the scrolled list in step with
 * them. A frame first needs reset_picker_list, which fits the list state to the current entries;
 * only then can render_branch_picker_rows size the list and have it ask for entries by number. An
 * entry is either a section heading or a pointer to a selectable row, so entry numbers and row
 * numbers differ. Branch, create and stash rows all end in picker_row, which handles selection and
 * confirmation, while their small buttons call the picker's operations directly.
 */
#include "features/git/picker/picker_rows.h"

#include "components/click.h"
#include "components/scrollbars/scrollbar.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/panel/git_pieces.h"
#include "features/git/picker/git_picker.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <algorithm>
#include <variant>

namespace selvor::ui::git_picker {

namespace cg = collection_git;
namespace dg = ::selvor::git;

namespace {

constexpr float list_max_height = 384;

// Presses on a row's own buttons stop there: the row beneath would confirm.
// The same on a completed click (`components::on_left_click`).
template <class Fn> auto button_click(const shell::ViewUpdate &update, Fn fn) {
  // Passes on the modifiers held at the release, which is when the click counts. `fn` and the
  // event are borrowed by the inner callback, so `update` has to run it before returning.
  return [update, fn = std::move(fn)](const gui::MouseUpEvent &e, gui::Window &w) {
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a, e.modifiers); });
    w.refresh();
  };
}

template <class Fn> auto button_press(const shell::ViewUpdate &update, Fn fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &e, gui::Window &w) {
    // Must come before the action, and without it the press would travel on to the card, which
    // answers by focusing the query.
    w.stop_propagation();
    update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a, e.modifiers); });
    w.refresh();
  };
}

// The height is 6 + 20 + 4 = 30 px, and a separated heading adds a 1 px border and a 4 px margin
// for 35. list_height counts on these two sums for headings not yet measured, so a change here has
// to be made there too.
gui::AnyElement section_header(bool remote, bool separated, const GitColors &c) {
  auto box = gui::div()
                 .id(remote ? "git-picker-section-remote" : "git-picker-section-local")
                 .w_full()
                 .flex_none()
                 .pt(6);
  if (separated)
    box.border(gui::layout::Edges{1, 0, 0, 0}).border_color(c.border_variant).mt(4);
  return box.child(
      gui::div().w_full().px(2).pb(4).child(gui::div().h(20).flex_row().items_center().px(8).child(
          picker_muted_label(remote ? "Remote Branches" : "Local Branches", c))));
}

gui::AnyElement delete_button(const PickerContext &cx, std::size_t row) {
  const GitColors &c = cx.colors;
  // An empty hovered_delete equals no row, so the force wording appears only on the button under
  // the pointer and only with Alt down; the other rows keep the plain tooltip.
  const bool force = cx.alt_held && cx.hovered_delete == row;
  auto tip = force ? git::meta_tooltip(c, "Force Delete Branch", std::nullopt,
                                       {"ctrl-alt-shift-backspace"})
                   : git::meta_tooltip(c, "Delete Branch", "Hold alt to force delete",
                                       {"ctrl-shift-backspace"});
  auto button = picker_row_button("git-branch-delete-" + std::to_string(row), "trash.svg", c);
  components::on_left_click(
      button, button_click(cx.update, [row](SelvorApp &a, const gui::Modifiers &m) {
        // Alt counts if it is down at the release or if the last pointer move recorded it. `row`
        // is the number within the selectable rows, not the list entry.
        cg::delete_picker_branch(a, row, m.alt || cg::panel(a).picker_force_held);
      }));
  return std::move(button)
      .tooltip(std::move(tip))
      .on_hover([update = cx.update, row](bool inside, gui::Window &w) {
        // Leaving clears the field only if it still names this row. When the pointer goes from row
        // 3 to row 4 and the entering is reported first, the field already holds 4, and the late
        // leaving of 3 must not wipe it.
        update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
          auto &hovered = cg::panel(a).picker_hovered_delete;
          if (inside)
            hovered = row;
          else if (hovered == row)
            hovered.reset();
        });
        w.refresh();
      });
}

// Requires cx.default_branch to hold a value, as it is dereferenced unchecked. The click names no
// row: it confirms the current selection in the secondary way, like a Ctrl click on the row.
gui::AnyElement create_default_button(const PickerContext &cx) {
  return components::on_left_click(
      picker_row_button("git-branch-create-default", "git_branch_plus.svg", cx.colors)
          .tooltip(key_hint_tooltip(cx.colors, "Create New From: " + cx.default_branch->first,
                                    cg::picker_key_hint_text(true, false, false, false, "enter"),
                                    {})),
      button_click(cx.update, [](SelvorApp &a, const gui::Modifiers &) {
        cg::confirm_picker_selection(a, true);
      }));
}

// `row` indexes list.rows and serves as element id, selection index and target of the delete
// button. `r` adds the matched positions to the branch itself.
gui::AnyElement branch_row(const PickerContext &cx, const BranchListData &list,
                           const dg::BranchRow &r, std::size_t row) {
  const GitColors &c = cx.colors;
  const auto &b = r.branch;
  std::string icon = "git_branch.svg";
  gui::Hsla icon_color = c.text_muted;
  // The current branch is tested first, so it gets the check mark even if it is also a remote one.
  // Remote branches take the icon found for their remote, or the server icon when none is found.
  if (b.is_current) {
    icon = "check.svg";
    icon_color = c.text_accent;
  } else if (b.is_remote) {
    icon = dg::remote_branch_icon(list.remotes, b.name).value_or("server.svg");
  }
  // A time of zero or less stands for no known commit. Such a row shows no age and ends in "No
  // commits found" instead of a date worked out from zero.
  const bool dated = b.time > 0;
  // Separators go only between parts that are there: author, age and subject give "author • age •
  // subject", while a missing author gives "age • subject" with no leading bullet. The subject
  // alone may shrink and be cut with an ellipsis; author and age keep their width.
  auto detail = gui::div().w_full().min_w(0).flex_row().items_center().gap(6);
  if (!b.author.empty())
    detail.child(picker_muted_label(b.author, c).flex_none());
  if (dated) {
    if (!b.author.empty())
      detail.child(picker_meta_separator(c));
    detail.child(picker_muted_label(commit_age_text(cx.now, b.time), c).flex_none());
  }
  if (!b.subject.empty()) {
    if (dated)
      detail.child(picker_meta_separator(c));
    detail.child(picker_muted_label(b.subject, c)
                     .grow()
                     .shrink()
                     .min_w(0)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     .text_ellipsis());
  }
  if (!dated)
    detail.child(picker_muted_label("No commits found", c).flex_none());
  // Further tooltip lines under the full branch name, which the row itself may show cut short. The
  // exact time goes here, as the row has only the age.
  std::vector<std::string> lines;
  if (b.is_current)
    lines.emplace_back("Current Branch");
  if (dated)
    lines.push_back(commit_time_text(cx.now, b.time, cx.twelve_hour));
  auto info = gui::div()
                  .id("git-branch-info-" + std::to_string(row))
                  .flex_col()
                  .grow()
                  .shrink()
                  .basis(0)
                  .min_w(0)
                  .child(highlighted_branch_name(b.name, r.positions, c.text, c))
                  .child(std::move(detail))
                  .tooltip(key_hint_tooltip(c, b.name, {}, std::move(lines)));
  PickerRowArgs args{"git-branch-" + std::to_string(row),
                     row,
                     cx.selected == row,
                     icon,
                     icon_color,
                     std::move(info),
                     std::nullopt};
  // The checked-out branch gets no delete button, so its row has nothing to reveal on hover.
  if (!b.is_current)
    args.trailing = delete_button(cx, row);
  return picker_row(cx, std::move(args));
}

// Covers the rows that make something new: a branch, or a remote with or without a name. They
// share one layout, and the alternative held by `r` decides only the id and the two texts.
gui::AnyElement create_row(const PickerContext &cx, const dg::PickerRow &r, std::size_t row) {
  const GitColors &c = cx.colors;
  std::string id, title, subtitle;
  if (const auto *n = std::get_if<dg::CreateBranchRow>(&r)) {
    id = "git-branch-create";
    title = "Create Branch: \"" + n->name + "\"\u2026";
    // Falls back to a general wording when no current branch is known.
    subtitle = "Based off " + cx.current_branch.value_or("the current branch");
  } else if (const auto *u = std::get_if<dg::AddRemoteFromUrlRow>(&r)) {
    id = "git-remote-create-url";
    title = "Create Remote Repository";
    subtitle = "Based off " + u->url;
  } else if (const auto *m = std::get_if<dg::AddRemoteRow>(&r)) {
    id = "git-remote-create";
    title = "Create Remote: \"" + m->name + "\"";
    subtitle = "Based off " + m->url;
  }
  auto content = gui::div()
                     .flex_col()
                     .grow()
                     .shrink()
                     .basis(0)
                     .min_w(0)
                     .child(gui::div()
                                .id(id + "-title")
                                .text_size(14)
                                .line_height(gui::LineHeight::factor(1.618f))
                                .text_color(c.text)
                                .whitespace_nowrap()
                                .overflow_hidden()
                                .text_ellipsis()
                                .child(gui::text(std::move(title))))
                     .child(picker_muted_label(std::move(subtitle), c));
  PickerRowArgs args{
      id, row, cx.selected == row, "plus.svg", c.text_muted, std::move(content), std::nullopt};
  // create_default_button reads the default branch's name, so this test is what keeps it from an
  // empty optional.
  if (cx.default_branch)
    args.trailing = create_default_button(cx);
  return picker_row(cx, std::move(args));
}

} // namespace

// Stash 2 with the message "wip" becomes "#2: wip". The matched positions of a stash are applied
// to this whole text, so w is at position 4; changing the prefix here would shift the marks unless
// the matching follows.
std::string stash_title(const dg::StashEntry &stash) {
  return "#" + std::to_string(stash.index) + ": " + stash.message;
}

// Turns an entry number into its element. With the entries heading, row 0, row 1, heading, row 2,
// entry 4 draws row 2. Both numbers are checked, since the list state keeps a count of its own,
// and one out of range gives an empty box instead of a read past the end.
gui::AnyElement render_branch_picker_row(const PickerContext &cx, const BranchListData &list,
                                         std::size_t entry) {
  if (entry >= list.entries.size())
    return gui::div();
  const auto &e = list.entries[entry];
  if (e.kind == dg::PickerListItem::Kind::header)
    return section_header(e.remote, e.separated, cx.colors);
  if (e.row >= list.rows->size())
    return gui::div();
  const auto &row = (*list.rows)[e.row];
  if (const auto *b = std::get_if<dg::BranchRow>(&row))
    return branch_row(cx, list, *b, e.row);
  return create_row(cx, row, e.row);
}

// Call it before the rows are drawn, with `count` equal to the number of entries: list_height
// walks item_count() and indexes the entries with it. `list` and `hash` together identify the
// content, so two lists with the same hash still count as different.
void reset_picker_list(cg::GitPanelState &git, std::uint8_t list, std::uint64_t hash,
                       std::size_t count) {
  const std::pair<std::uint8_t, std::uint64_t> print{list, hash};
  // New content starts the list state over even if the count is the same, because what it knew
  // belonged to other rows. Unchanged content keeps its state, and with it the scroll position; a
  // differing count alone still forces a reset.
  if (git.picker_list_fingerprint != print) {
    git.picker_list_fingerprint = print;
    git.picker_list.reset(count);
  } else if (git.picker_list.item_count() != count) {
    git.picker_list.reset(count);
  }
  // A key press moved the selection out of view.
  if (git.picker_scroll_to_line) {
    // Comes after a possible reset, so it applies to the list as it now stands. A line beyond the
    // end is ignored, yet the request is cleared either way, so it cannot pull the list back in a
    // later frame.
    if (*git.picker_scroll_to_line < count)
      git.picker_list.scroll_to(*git.picker_scroll_to_line);
    git.picker_scroll_to_line.reset();
  }
}

gui::AnyElement picker_list_scrollbar(const cg::GitPanelState &git, const PickerContext &cx) {
  components::ScrollbarProps bar;
  bar.id = "git-picker-scrollbar";
  bar.thumb = cx.colors.text.with_alpha(cx.colors.text.a * 0.21f);
  bar.consume_press = true;
  // Reads the panel state through a pointer each time it is asked, and so sees a drag that began
  // after this frame was built. The state therefore has to outlive the scrollbar.
  bar.drag = [state = &git]() { return state->picker_scrollbar_drag; };
  bar.set_drag = [update = cx.update](std::optional<float> grab) {
    update([grab](SelvorApp &a, gui::Context<SelvorApp> &) {
      cg::panel(a).picker_scrollbar_drag = grab;
    });
  };
  components::use_list_state(bar, git.picker_list);
  return components::scrollbar(std::move(bar));
}

// The list takes the height of its rows, up to its limit: measured ones as they were drawn,
// the others by what such a row takes. The limit holds for the list's box with its 4 px
// padding above and below, so the rows get 8 px less.
float list_height(const gui::ListState &state, const std::vector<dg::PickerListItem> *entries,
                  float row_height) {
  // Gives 384 - 8 = 376. A heading and three rows of 50 need 30 + 150 = 180 and get just that; a
  // heading and seven rows would need 380 and are held at 376, from where the list scrolls.
  constexpr float rows_max_height = list_max_height - 8;
  float total = 0;
  // Stops as soon as the limit is reached, so a long list costs no more than the rows that fit.
  for (std::size_t i = 0; i < state.item_count() && total < rows_max_height; ++i) {
    // Measured heights win over the estimates. Without `entries` every unmeasured item counts as a
    // plain row; with them there must be at least item_count() entries, as they are indexed
    // unchecked.
    if (state.measured(i))
      total += state.height_of(i);
    else if (entries && (*entries)[i].kind == dg::PickerListItem::Kind::header)
      total += (*entries)[i].separated ? 35 : 30;
    else
      total += row_height;
  }
  return std::min(total, rows_max_height);
}

std::optional<gui::AnyElement>
render_branch_picker_rows(const cg::GitPanelState &git, const PickerContext &cx,
                          const std::shared_ptr<const BranchListData> &data) {
  // An empty result means there is no list to draw. The one message given here is for a remote
  // still waiting for its name, and only after an empty name was tried, so it does not greet the
  // user before any attempt.
  if (data->rows->empty()) {
    if (git.pending_remote_url && git.remote_name_tried)
      return picker_empty_message("git-picker-empty", "Remote name can't be empty", cx.colors);
    return std::nullopt;
  }
  auto out = gui::div().w_full().flex_col();
  // front() needs the check for an empty list above. The rows can also begin with one that creates
  // something, and a branch heading would not fit over that.
  const bool first_is_branch = std::holds_alternative<dg::BranchRow>(data->rows->front());
  // This heading stands outside the scrolled list and stays in place while the rows move.
  if (git.picker_branch_filter != 0 && first_is_branch)
    out.child(gui::div()
                  .id("git-picker-header")
                  .w_full()
                  .flex_none()
                  .pt(6)
                  .child(gui::div().w_full().px(2).pb(2).child(
                      gui::div().h(20).flex_row().items_center().px(8).child(picker_muted_label(
                          git.picker_branch_filter == 2 ? "Remote Branches" : "Local Branches",
                          cx.colors)))));
  // 50 is close to what a row takes: 8 px of padding and two lines of 14 and 12 px text at 1.618,
  // about 22.7 and 19.4.
  const float height = list_height(git.picker_list, &data->entries, 50);
  // The row callback runs later, while the list is laid out. It holds a copy of the context and a
  // share in the data, so both are still there even if the caller has let go of them.
  out.child(gui::div()
                .id("git-picker-rows")
                .relative()
                .w_full()
                .py(4)
                .flex_none()
                .child(gui::list("git-picker-list", git.picker_list,
                                 [cx, data](std::size_t i, gui::Window &) {
                                   return render_branch_picker_row(cx, *data, i);
                                 })
                           .w_full()
                           .h(height))
                .child(picker_list_scrollbar(git, cx)));
  return gui::AnyElement(std::move(out));
}

// Confirms the selected row in the plain way, just as a click on that row without Ctrl does. Acts
// on the completed click rather than on the button's default, the press.
gui::AnyElement create_branch_button(const PickerContext &cx) {
  return picker_footer_button(
      "git-picker-create", "Create", cg::picker_key_hint_text(false, false, false, false, "enter"),
      cx.colors, [](SelvorApp &a) { cg::confirm_picker_selection(a, false); }, cx.update,
      components::Acts::on_click);
}

// The twin of the button above for the secondary way: `name` serves only the label, and the branch
// to start from is settled in confirm_picker_selection.
gui::AnyElement create_from_default_button(const std::string &name, const PickerContext &cx) {
  return picker_footer_button(
             "git-picker-create-from-default", "Create New From: " + name,
             cg::picker_key_hint_text(true, false, false, false, "enter"), cx.colors,
             [](SelvorApp &a) { cg::confirm_picker_selection(a, true); }, cx.update,
             components::Acts::on_click)
      .justify_center();
}

// `position` counts within the matches and `stash.index` is the stash's own number; a query makes
// them differ. If only stashes 1 and 4 match, the second row has position 1 and index 4: selection
// uses 1, while viewing, popping and dropping need 4. Mixing them up would act on another stash.
gui::AnyElement render_stash_row(const PickerContext &cx, const std::vector<dg::StashRow> &matches,
                                 std::size_t position) {
  if (position >= matches.size())
    return gui::div();
  const GitColors &c = cx.colors;
  const auto &stash = matches[position].stash;
  const std::string title = stash_title(stash);
  const bool dated = stash.time > 0;
  auto second = gui::div().w_full().min_w(0).flex_row().items_center().gap(6);
  // Only the branch may shrink and be cut; the age keeps its width. The separator needs both of
  // them, so a stash without a date or a branch shows no stray bullet.
  if (!stash.branch.empty())
    second.child(picker_muted_label(stash.branch, c)
                     .min_w(0)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     .text_ellipsis());
  if (!stash.branch.empty() && dated)
    second.child(picker_meta_separator(c));
  if (dated)
    second.child(picker_muted_label(commit_age_text(cx.now, stash.time), c).flex_none());
  std::vector<std::string> lines;
  if (dated)
    lines.push_back(commit_time_text(cx.now, stash.time, cx.twelve_hour));
  auto info = gui::div()
                  .id("git-stash-info-" + std::to_string(position))
                  .flex_col()
                  .grow()
                  .shrink()
                  .basis(0)
                  .min_w(0)
                  .child(highlighted_branch_name(title, matches[position].positions, c.text, c))
                  .child(std::move(second))
                  .tooltip(key_hint_tooltip(c, title, {}, std::move(lines)));
  // Copied out as a number, because the button handlers run later and must not hold a reference
  // into `matches`.
  const std::size_t index = stash.index;
  const std::string n = std::to_string(index);
  // Unlike the delete button of a branch, these act on the press. button_press stops that press,
  // so neither the row nor the card beneath responds to it.
  auto buttons =
      gui::div()
          .flex_row()
          .items_center()
          .gap(2)
          .child(
              picker_row_button("git-stash-view-" + n, "eye.svg", c)
                  .tooltip(key_hint_tooltip(
                      c, "View Stash", cg::picker_key_hint_text(true, false, true, false, "v"), {}))
                  .on_mouse_down(gui::MouseButton::left,
                                 button_press(cx.update,
                                              [index](SelvorApp &a, const gui::Modifiers &) {
                                                cg::view_picker_stash(a, index);
                                              })))
          .child(picker_row_button("git-stash-pop-" + n, "maximize_alt.svg", c)
                     .tooltip(key_hint_tooltip(
                         c, "Pop Stash",
                         cg::picker_key_hint_text(true, false, false, false, "enter"), {}))
                     .on_mouse_down(gui::MouseButton::left,
                                    button_press(cx.update,
                                                 [index](SelvorApp &a, const gui::Modifiers &) {
                                                   cg::pop_picker_stash(a, index);
                                                 })))
          .child(picker_row_button("git-stash-drop-" + n, "trash.svg", c)
                     .tooltip(key_hint_tooltip(
                         c, "Drop Stash",
                         cg::picker_key_hint_text(true, false, true, false, "backspace"), {}))
                     .on_mouse_down(
                         gui::MouseButton::left,
                         button_press(cx.update, [index](SelvorApp &a, const gui::Modifiers &) {
                           // Asks first, not dropping at once: a dropped stash is lost work.
                           cg::ask_drop_stash(a, index);
                         })));
  // The values are matched to PickerRowArgs by order alone, so a field added or moved there has to
  // be followed here.
  return picker_row(cx, {"git-stash-" + n, position, cx.selected == position, "box_open.svg",
                         c.text_muted, std::move(info), std::move(buttons)});
}

} // namespace selvor::ui::git_picker
