/*
 * Draws the card in which the user ticks the found collections to open. Each draw filters the
 * candidates anew, and rows carry candidate indices, so a click means the same collection whatever
 * the filter hides. Row clicks, the footer buttons and the backdrop's dismissal go through the
 * update callback to the functions of the opening flow, which change the selection. With no
 * selection in the sidebar state the view is an empty element.
 */
#include "features/sidebar/open_collection_overlays.h"

#include "components/button.h"
#include "components/modal_backdrop.h"
#include "features/sidebar/collection_folder_prep.h"
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_state.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "gui/window/window.h"
#include "input/field_view.h"
#include "shell/modal_layer.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::ui {

namespace {

namespace fs = std::filesystem;
using Update = shell::ViewUpdate;

// The path under the root relative to it ("." for the root), else the whole path.
std::string relative_text(const fs::path &root, const fs::path &path) {
  // Compares whole path components, not characters: under the root /a/b, the path /a/b/c/d gives
  // "c/d" and /a/b itself gives ".", while /a/bc differs in its second name and is shown in full.
  auto r = root.begin(), p = path.begin();
  for (; r != root.end() && p != path.end() && *r == *p; ++r, ++p) {
  }
  // A root written with a trailing slash ends in an empty component, which matches nothing in the
  // path. Letting it pass keeps /a/b/c under the root /a/b/, shown as "c".
  if (r != root.end() && !r->empty())
    return path.string();
  fs::path rest;
  for (; p != path.end(); ++p)
    rest /= *p;
  return rest.empty() ? "." : rest.string();
}

// A footer button: `text` when enabled, `disabled` otherwise, `hover` under the pointer.
gui::Div footer_action(gui::Hsla text, gui::Hsla disabled, gui::Hsla hover, const char *id,
                       const char *label, bool enabled, std::function<void(SelvorApp &)> action,
                       const Update &update) {
  // A disabled button gets no listener at all, so its action can't run. An enabled one stops the
  // press from going on to the elements behind it before it runs the action.
  return components::button(id, label, components::footer_look(enabled ? text : disabled, hover),
                            enabled)
      .when(!enabled, [](gui::Div &b) { b.cursor(gui::CursorStyle::not_allowed); })
      .when(enabled, [&](gui::Div &b) {
        b.on_mouse_down(gui::MouseButton::left, [update, action = std::move(action)](
                                                    const gui::MouseDownEvent &, gui::Window &w) {
          w.stop_propagation();
          update([&](SelvorApp &a, auto &) { action(a); });
        });
      });
}

} // namespace

gui::AnyElement open_collection_select_view(const sidebar::SidebarState &state,
                                            const OpenCollectionSelectInputs &in,
                                            const ShellColors &colors, const Update &update) {
  // Both names stand for the same colours. Inside the row builder c is a candidate, so colours
  // there come from p, which the builder copies because it runs after this reference is gone.
  const ShellColors &c = colors;
  const ShellColors &p = colors;
  const auto &sel = state.open_collection_selection;
  if (!sel)
    return gui::div();
  const std::string &filter = in.filter;
  auto visible = sidebar::matching_candidate_indices(*sel, filter);
  // Counts ticks over all candidates, including those the filter hides. With five candidates,
  // three ticked and one row listed, the footer reads "3 of 5", and confirming opens all three.
  std::size_t selected = 0;
  for (bool b : sel->selected)
    selected += b;

  FieldId f = field(FieldKind::OpenCollectionSearch);
  input::FieldViewArgs args;
  args.field = f;
  args.input = in.field_input(f);
  args.focused = in.focused_field == f;
  args.focus_field = [update](const FieldId &id) {
    update([&](SelvorApp &a, auto &) { sidebar::focus_sidebar_field(a, id); });
  };
  // The filename is empty for a root such as "/" or a path with a trailing slash; the whole path
  // is shown then, so the label isn't blank.
  std::string root_label = sel->root.filename().string();
  if (root_label.empty())
    root_label = sel->root.string();
  auto header =
      gui::div()
          .h(38)
          .flex_none()
          .flex_row()
          .items_center()
          .pl(10)
          .pr(4)
          .child(input::single_line_field(args).grow().h_full().text_size(14).border(0).bg(
              gui::Hsla{}))
          .child(gui::div()
                     .text_size(11)
                     .text_color(c.text_placeholder)
                     .pr(6)
                     .child(gui::text(root_label)));

  gui::AnyElement body;
  if (visible.empty()) {
    body = gui::div().p(4).child(gui::div()
                                     .px(6)
                                     .py(4)
                                     .text_size(14)
                                     .text_color(p.text_muted)
                                     .child(gui::text("No matches")));
  } else {
    // The builder is called with the range of rows to draw, from a up to but not including b. It
    // holds its own copy of the visible indices but reads ticks and names through this pointer, so
    // the state must outlive the list and the selection must still be set when rows are built.
    const sidebar::SidebarState *self = &state;
    body =
        gui::uniform_list(
            "open-collection-select-list", visible.size(),
            [self, visible, update, p](std::size_t a, std::size_t b, gui::Window &) {
              std::vector<gui::AnyElement> out;
              const auto &s = *self->open_collection_selection;
              for (std::size_t k = a; k < b && k < visible.size(); ++k) {
                // Turns the place in the filtered list into the candidate's index. The row's id
                // and its click both use that index, so they stay with the collection when the
                // filter changes.
                std::size_t i = visible[k];
                const auto &c = s.candidates[i];
                bool on = i >= s.selected.size() || s.selected[i];
                std::string label = c.name ? *c.name : sidebar::folder_display_name(c.path);
                gui::Hsla hover = p.element_hover;
                auto box =
                    gui::div()
                        .size_full()
                        .flex_row()
                        .items_center()
                        .justify_between()
                        .cursor_pointer()
                        .py(4)
                        .px(6)
                        .gap(8)
                        .rounded(4)
                        .hover([hover](gui::Style &st) { st.background = gui::Fill::solid(hover); })
                        .child(gui::div()
                                   .flex_col()
                                   .grow()
                                   .shrink()
                                   .basis(0)
                                   .min_w(0)
                                   .child(gui::div()
                                              .text_size(14)
                                              .text_color(on ? p.text : p.text_muted)
                                              .whitespace_nowrap()
                                              .overflow_hidden()
                                              .text_ellipsis()
                                              .child(gui::text(label)))
                                   .child(gui::div()
                                              .text_size(11)
                                              .text_color(p.text_placeholder)
                                              .whitespace_nowrap()
                                              .overflow_hidden()
                                              .text_ellipsis()
                                              .child(gui::text(relative_text(s.root, c.path)))));
                if (on)
                  box.child(gui::svg("icons/check.svg").size(16).flex_none().color(p.text_accent));
                // The height of 40 must match the figure in the list's own height below. Three
                // rows give 120 and twenty are held at 320; the 8 added in both cases is the
                // list's padding of 4 above and below, so the list is 128 or 328 high.
                out.push_back(
                    gui::div()
                        .id(fmt::format("open-collection-row-{}", i))
                        .w_full()
                        .h(40)
                        .px(4)
                        .child(std::move(box))
                        .on_mouse_down(gui::MouseButton::left,
                                       [update, i](const gui::MouseDownEvent &, gui::Window &w) {
                                         w.stop_propagation();
                                         update([i](SelvorApp &a, auto &) {
                                           sidebar::toggle_open_collection_candidate(a, i);
                                         });
                                       }));
              }
              return out;
            })
            .track_scroll(sel->scroll)
            // A virtual list has no height of its own: in a card as high as its content a
            // growing list would get none, so it takes its rows' height, at most eight.
            .h(std::min(40.f * static_cast<float>(visible.size()), 320.f) + 8)
            .flex_none()
            .py(4);
  }

  // Select All and Clear act on the rows listed in this draw and leave the others as they are:
  // with a filter that lists two of five candidates, Select All ticks those two and the other
  // three keep their ticks.
  auto set_visible = [visible](bool value) {
    return [visible, value](SelvorApp &a) {
      sidebar::select_open_collection_candidates(a, visible, value);
    };
  };
  auto action = [&](const char *id, const char *label, bool enabled,
                    std::function<void(SelvorApp &)> act) {
    return footer_action(c.text, c.text_placeholder, c.element_hover, id, label, enabled,
                         std::move(act), update);
  };
  // The accent-tinted fill in both states; darker under the pointer.
  const gui::Hsla confirm_fill = c.background.towards(c.text_accent, 0.1f);
  // Derived from the fill and not from the background, so the accent tint stays under the pointer.
  // The step towards black is 0.05 in a light theme and 0.2 in a dark one.
  const gui::Hsla confirm_hover = confirm_fill.towards(gui::black(), !c.dark ? 0.05f : 0.2f);
  // The header, the line and a full list take 38 + 1 + 328 = 367 of the greatest height of 440,
  // which leaves 73 for the note and the footer. Anything beyond the limit is cut off by the
  // hidden overflow.
  auto card = render_modal_card(colors)
                  .id("open-collection-select-window")
                  .w(544)
                  .max_h(440)
                  .mt(120)
                  .rounded(10)
                  .flex_col()
                  .overflow_hidden()
                  .text_color(p.text)
                  .child(std::move(header))
                  .child(gui::div().w_full().h(1).bg(c.border_variant))
                  .child(std::move(body));
  // Added between the list and the footer, since children are laid out in the order they are
  // added.
  if (!sel->unreadable.empty())
    card.child(gui::div()
                   .px(14)
                   .pb(6)
                   .text_size(11)
                   .text_color(c.text_placeholder)
                   .child(gui::text(
                       sel->unreadable.size() == 1
                           ? std::string("1 folder had an unreadable manifest and was skipped.")
                           : fmt::format("{} folders had unreadable manifests and were skipped.",
                                         sel->unreadable.size()))));
  card.child(
      gui::div()
          .w_full()
          .flex_row()
          .items_center()
          .justify_between()
          .p(8)
          .gap(8)
          .border(gui::layout::Edges{1, 0, 0, 0})
          .border_color(c.border_variant)
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(4)
                     .child(action("open-collection-select-all", "Select All", true,
                                   set_visible(true)))
                     .child(action("open-collection-select-clear", "Clear", selected > 0,
                                   set_visible(false)))
                     .child(gui::div()
                                .id("open-collection-select-count")
                                .pl(4)
                                .text_size(11)
                                .text_color(c.text_placeholder)
                                .child(gui::text(
                                    fmt::format("{} of {}", selected, sel->candidates.size())))))
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(4)
                     .child(action("open-collection-select-cancel", "Cancel", true,
                                   [](SelvorApp &a) { sidebar::cancel_open_collection(a); }))
                     .child(components::button(
                                "open-collection-select-confirm", "Open Selected",
                                components::footer_look(selected > 0 ? c.text : c.text_placeholder,
                                                        confirm_hover),
                                selected > 0)
                                .bg(confirm_fill)
                                .when(selected == 0,
                                      [](gui::Div &b) { b.cursor(gui::CursorStyle::not_allowed); })
                                .when(selected > 0, [&](gui::Div &b) {
                                  // Attached only while something is ticked. The count dates from
                                  // this draw, so open_selected_collections checks the ticks again
                                  // and keeps the selection if none is left.
                                  b.on_mouse_down(
                                      gui::MouseButton::left,
                                      [update](const gui::MouseDownEvent &, gui::Window &w) {
                                        w.stop_propagation();
                                        update([](SelvorApp &a, auto &) {
                                          sidebar::open_selected_collections(a);
                                        });
                                      });
                                }))));
  // Dismissing through the backdrop does the same as the Cancel button: the selection and the
  // filter text are cleared and nothing is opened. The card is moved in last, once all its
  // children are in place.
  return components::modal_backdrop(
             "open-collection-select-overlay",
             [update](gui::Window &) {
               update([](SelvorApp &a, auto &) { sidebar::cancel_open_collection(a); });
             })
      .items_start()
      .child(std::move(card));
}

} // namespace selvor::ui
