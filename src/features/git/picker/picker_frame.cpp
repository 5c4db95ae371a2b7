/*
 * Builds the pieces that the picker's forms, query bar and rows are put together from: card, row
 * shell, labels, footer, icon buttons, tooltips and date texts. Nothing here holds state; the
 * pieces are rebuilt from the colours or the PickerContext passed in. Event handlers copy the
 * values they need, since they run after the function that made them has returned. They change the
 * app through the ViewUpdate and then refresh the window, so that the next frame shows the change.
 * The selection lives in the panel state as picker_selected and picker_key, which a row writes on
 * a pointer move and again before it confirms.
 */
#include "features/git/picker/picker_frame.h"

#include "components/button.h"
#include "components/click.h"
#include "components/icon_button.h"
#include "components/tooltip_card.h"
#include "domain/git/branch_rules.h"
#include "features/git/git_panel_state.h"
#include "features/git/picker/git_picker.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor::ui::git_picker {

namespace cg = collection_git;

// Both moments become local times before they are compared, so the day in the label follows the
// user's calendar and not a span of 24 hours: 23:50 seen at 00:10 falls on the day before.
std::string commit_time_text(std::int64_t now, std::int64_t moment, bool twelve_hour) {
  return ::selvor::git::absolute_date_label(::selvor::git::local_time_of(now),
                                            ::selvor::git::local_time_of(moment), twelve_hour);
}

// Takes no twelve_hour flag, since this label names an age and no clock time.
std::string commit_age_text(std::int64_t now, std::int64_t moment) {
  return ::selvor::git::relative_date_label(::selvor::git::local_time_of(now),
                                            ::selvor::git::local_time_of(moment));
}

// Returns the bare card for the caller to fill. It already carries the press and move handlers, so
// children that need a press for themselves must stop it before it gets here.
gui::Div picker_card(const PickerContext &cx, float width) {
  const GitColors &c = cx.colors;
  // Three of the four shadows depend on the theme; the third stays at 0.04 in both.
  const float a1 = cx.dark ? 0.12f : 0.06f, a2 = cx.dark ? 0.08f : 0.06f,
              a4 = cx.dark ? 0.12f : 0.04f;
  return gui::div()
      .id("git-picker")
      .w(width)
      .flex_col()
      .bg(c.elevated_surface)
      .border(1)
      .border_color(c.border_variant)
      .rounded(8)
      .shadow({{0, 2}, 3, 0, gui::hsla(0, 0, 0, a1)})
      .shadow({{0, 3}, 6, 0, gui::hsla(0, 0, 0, a2)})
      .shadow({{0, 6}, 12, 0, gui::hsla(0, 0, 0, 0.04f)})
      .shadow({{0, 1}, 0, 0, gui::hsla(0, 0, 0, a4)})
      .occlude()
      .on_mouse_down(
          gui::MouseButton::left,
          [update = cx.update](const gui::MouseDownEvent &, gui::Window &w) {
            // Stopped first, so that a press inside the card does not also count as one on what
            // lies around it. Focus then goes back to the query, which keeps typing possible after
            // a press on an empty part.
            w.stop_propagation();
            update([](SelvorApp &a, gui::Context<SelvorApp> &) { cg::focus_picker_query(a); });
            w.refresh();
          })
      // No event reports a lone modifier: the pointer's moves carry whether Alt is down.
      .on_mouse_move(
          [update = cx.update, held = cx.alt_held](const gui::MouseMoveEvent &e, gui::Window &w) {
            // `held` is the value this frame was drawn with. Only a change is written: with Alt up
            // and held false the handler returns at once, so plain moves cause no update and no
            // redraw. The first move with Alt down stores true, which a branch's delete button
            // reads when it is clicked.
            if (e.modifiers.alt == held)
              return;
            update([alt = e.modifiers.alt](SelvorApp &a, gui::Context<SelvorApp> &) {
              cg::panel(a).picker_force_held = alt;
            });
            w.refresh();
          });
}

// Wraps the caller's content in the common row: icon and content on the left, the optional
// trailing buttons on the right. `args.index` is the row's place among the selectable rows, and
// must be the number that confirm_picker_selection and picker_row_key understand. Content and
// trailing are moved out of `args`, so they can be placed once only.
gui::AnyElement picker_row(const PickerContext &cx, PickerRowArgs args) {
  const GitColors &c = cx.colors;
  // Named after the row's id, which has to be unique within the list; with a shared group name,
  // hovering one row would reveal the buttons of another.
  const std::string group = args.id + "-group";
  const std::size_t index = args.index;
  auto box =
      gui::div()
          .w_full()
          .flex_row()
          .items_center()
          .justify_between()
          .py(4)
          .px(6)
          .gap(4)
          .rounded(4)
          .when(args.selected, [&](gui::Div &d) { d.bg(c.element_selected); })
          .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
          .active([a = c.element_active](gui::Style &s) { s.background = gui::Fill::solid(a); })
          .child(gui::div()
                     .grow()
                     .shrink()
                     .basis(0)
                     .min_w(0)
                     .overflow_hidden()
                     .flex_row()
                     .items_center()
                     .gap(10)
                     .child(picker_icon(args.icon, args.icon_color))
                     .child(std::move(args.content)));
  if (args.trailing)
    box.child(gui::div().shrink().overflow_hidden().child(
        gui::div()
            .flex_row()
            .items_center()
            // Transparent rather than hidden: a hidden box takes no presses and paints nothing
            // even while its group is hovered.
            .opacity(0)
            .group_hover(group, [](gui::Style &s) { s.opacity = 1; })
            .child(std::move(*args.trailing))));
  return gui::div()
      .id(args.id)
      .group(group)
      .w_full()
      .flex_none()
      .cursor_pointer()
      .on_mouse_move([update = cx.update, index,
                      selected = args.selected](const gui::MouseMoveEvent &, gui::Window &w) {
        // Moves within the row that was drawn as selected change nothing, so they are dropped
        // before they cost an update and a redraw.
        if (selected)
          return;
        // The index and the key are written together, because the key names the row that the index
        // stands for; changing one alone would leave them pointing at different rows.
        update([index](SelvorApp &a, gui::Context<SelvorApp> &) {
          auto &git = cg::panel(a);
          git.picker_selected = index;
          git.picker_key = cg::picker_row_key(a, index);
        });
        w.refresh();
      })
      .on_click([update = cx.update, index](const gui::MouseUpEvent &e, gui::Window &w) {
        w.stop_propagation();
        // The selection is set again here, not taken from an earlier move, because
        // confirm_picker_selection is given no row and this one may not be the selected one.
        // Control is read from the release that ends the click and chooses the secondary way.
        update([index, ctrl = e.modifiers.control](SelvorApp &a, gui::Context<SelvorApp> &) {
          auto &git = cg::panel(a);
          git.picker_selected = index;
          git.picker_key = cg::picker_row_key(a, index);
          cg::confirm_picker_selection(a, ctrl);
        });
        w.refresh();
      })
      .child(gui::div().id(args.id + "-inner").w_full().px(4).child(std::move(box)));
}

// A bullet at half the muted colour's own opacity, so a colour with alpha 0.8 gives 0.4 rather
// than a fixed 0.5.
gui::AnyElement picker_meta_separator(const GitColors &c) {
  return gui::div()
      .flex_none()
      .text_size(12)
      .line_height(gui::LineHeight::factor(1.618f))
      .text_color(c.text_muted.with_alpha(c.text_muted.a * 0.5f))
      .child(gui::text("\u2022"));
}

gui::AnyElement picker_icon(const std::string &name, gui::Hsla color) {
  return gui::svg("icons/stock/" + name).size(14).flex_none().color(color);
}

gui::Div picker_muted_label(std::string text, const GitColors &c) {
  return gui::div()
      .text_size(12)
      .line_height(gui::LineHeight::factor(1.618f))
      .text_color(c.text_muted)
      .child(gui::text(std::move(text)));
}

// Positions are byte offsets into UTF-8 text. For "né", whose bytes are n at 0 and é at 1 and 2,
// the positions 0, 1 and 2 give the marks 0 to 1 and 1 to 3; position 2 is a continuation byte and
// is skipped. Offsets past the end are skipped too, and the marks keep the order of the positions.
std::vector<gui::Highlight> match_highlights(std::string_view text,
                                             const std::vector<std::size_t> &positions,
                                             gui::Hsla accent) {
  std::vector<gui::Highlight> marks;
  for (const std::size_t start : positions) {
    // Only a character's first byte starts a mark; a position inside one marks nothing.
    if (start >= text.size() || (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      continue;
    std::size_t end = start + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
      ++end;
    gui::HighlightStyle style;
    style.color = accent;
    marks.push_back({start, end, style});
  }
  return marks;
}

gui::Div highlighted_branch_name(std::string name, const std::vector<std::size_t> &positions,
                                 gui::Hsla color, const GitColors &c) {
  // The marks are worked out before `name` is moved into the text element; afterwards the string
  // could no longer be read.
  auto marks = match_highlights(name, positions, c.text_accent);
  return gui::div()
      .min_w(0)
      .text_size(14)
      .line_height(gui::LineHeight::factor(1.618f))
      .text_color(color)
      .whitespace_nowrap()
      .overflow_hidden()
      .text_ellipsis()
      .child(gui::styled_text(std::move(name), std::move(marks)));
}

gui::AnyElement picker_empty_message(std::string id, std::string text, const GitColors &c) {
  return gui::div()
      .id(std::move(id))
      .w_full()
      .flex_none()
      .py(8)
      .px(4)
      .child(gui::div()
                 .py(4)
                 .px(6)
                 .text_size(14)
                 .line_height(gui::LineHeight::factor(1.618f))
                 .text_color(c.text_muted)
                 .child(gui::text(std::move(text))));
}

gui::Div picker_footer_bar(const GitColors &c) {
  return gui::div()
      .w_full()
      .flex_row()
      .items_center()
      .p(6)
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.border_variant)
      .flex_none();
}

gui::Div picker_footer_button(std::string id, std::string label, std::string hint,
                              const GitColors &c, std::function<void(SelvorApp &)> on_press,
                              const shell::ViewUpdate &update, components::Acts acts) {
  // Shared by both ways of acting below. The inner callback borrows on_press by reference, which
  // relies on `update` running it before it returns.
  auto act = [update, on_press = std::move(on_press)](gui::Window &w) {
    update([&on_press](SelvorApp &a, gui::Context<SelvorApp> &) { on_press(a); });
    w.refresh();
  };
  // The label and its key hint, each in its own size.
  auto button = components::button(std::move(id),
                                   gui::div()
                                       .text_size(14)
                                       .line_height(gui::LineHeight::factor(1.618f))
                                       .text_color(c.text)
                                       .child(gui::text(std::move(label))),
                                   {.height = 22,
                                    .padding_x = 4,
                                    .gap = 4,
                                    .hover_fill = c.element_hover,
                                    .active_fill = c.element_active})
                    .child(gui::div()
                               .px(2)
                               .text_size(12)
                               .line_height(gui::LineHeight::factor(1.618f))
                               .text_color(c.text_muted)
                               .child(gui::text(std::move(hint))));
  // on_click waits for the completed click, while the default on_press acts as soon as the button
  // goes down. The press branch stops the event itself, so that the card does not take it as a
  // press of its own.
  if (acts == components::Acts::on_click)
    return components::on_left_click(std::move(button), std::move(act));
  return std::move(button).on_mouse_down(
      gui::MouseButton::left, [act = std::move(act)](const gui::MouseDownEvent &, gui::Window &w) {
        w.stop_propagation();
        act(w);
      });
}

gui::Div picker_row_button(std::string id, gui::AnyElement icon, const GitColors &c) {
  return components::icon_button(
      std::move(id), std::move(icon),
      components::IconButtonStates{.hover = c.element_hover, .active = c.element_active},
      {22, 14, 4});
}

// Draws the stock icon in the text colour and leaves the rest to the overload above, which callers
// use directly when the icon needs another colour or parts of its own.
gui::Div picker_row_button(std::string id, const std::string &icon, const GitColors &c) {
  return picker_row_button(std::move(id), picker_icon(icon, c.text), c);
}

std::function<gui::AnyElement(gui::Window &)> key_hint_tooltip(const GitColors &c,
                                                               std::string title, std::string hint,
                                                               std::vector<std::string> lines) {
  // The colours and texts are captured by value, as the card is built when the tooltip is asked
  // for and not now. They are copied into the elements rather than moved, so the same function can
  // build the card again.
  return [c, title = std::move(title), hint = std::move(hint),
          lines = std::move(lines)](gui::Window &) -> gui::AnyElement {
    auto first = gui::div().flex_row().items_center().gap(8).child(gui::text(title));
    // An empty hint adds no element, which also spares the 8 px gap after the title.
    if (!hint.empty())
      first.child(gui::div().text_color(c.text_muted).child(gui::text(hint)));
    auto card = components::tooltip_card(c.elevated_surface, c.border_variant)
                    .id("git-tooltip")
                    .flex_col()
                    .gap(2)
                    .text_color(c.text)
                    .max_w(420)
                    .child(std::move(first));
    for (const auto &line : lines)
      card.child(gui::div().text_color(c.text_muted).child(gui::text(line)));
    return card;
  };
}

} // namespace selvor::ui::git_picker
