/*
 * Supplies the parts from which a progress overlay is put together: backdrop, card, caption row,
 * loader band and spinner. The backdrop and card come back as open Divs for the caller to fill,
 * while the rows and spinners come back as finished elements. Nothing is stored here; ids, colours
 * and the animation setting arrive with each call. The spinner is built first, since the loader
 * row takes it over.
 */
#include "shell/progress_overlay.h"

#include "gui/element/animation.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <chrono>
#include <numbers>

namespace selvor::ui {

namespace {

// The cards are sized in rems of the default 16 px.
constexpr float rem = 16;

} // namespace

gui::Div progress_backdrop(const std::string &id, const ShellColors &c) {
  // The factor is applied to the colour's own alpha, so a surface at 0.5 becomes 0.4, not 0.8.
  gui::Hsla bg = c.elevated_surface_background;
  return gui::div()
      .id(id)
      .absolute()
      .top(0)
      .left(0)
      .size_full()
      .bg(bg.with_alpha(bg.a * 0.8f))
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// The width comes to 34 × 16 = 544 px. Hidden overflow keeps rows that reach the edge inside the
// rounded corners. Three of the four shadows are stronger in dark themes. Like the backdrop, the
// card stops left presses from travelling further.
gui::Div progress_card(const std::string &id, const ShellColors &c) {
  return gui::div()
      .id(id)
      .w(34 * rem)
      .flex_col()
      .overflow_hidden()
      .rounded(8)
      .border(1)
      .border_color(c.border)
      .bg(c.elevated_surface_background)
      .shadow({{0, 2}, 3, 0, gui::hsla(0, 0, 0, c.dark ? 0.12f : 0.06f)})
      .shadow({{0, 3}, 6, 0, gui::hsla(0, 0, 0, c.dark ? 0.08f : 0.06f)})
      .shadow({{0, 6}, 12, 0, gui::hsla(0, 0, 0, 0.04f)})
      .shadow({{0, 1}, 0, 0, gui::hsla(0, 0, 0, c.dark ? 0.12f : 0.04f)})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

namespace {

// No wrapping, hidden overflow and the ellipsis work together: a text longer than its box is cut
// on one line instead of making the row taller.
gui::Div one_line(std::string text, float size, gui::LineHeight line, gui::Hsla color) {
  return gui::div()
      .text_size(size)
      .line_height(line)
      .text_color(color)
      .whitespace_nowrap()
      .overflow_hidden()
      .text_ellipsis()
      .child(gui::text(std::move(text)));
}

} // namespace

// The detail (the import's path) stands beside the title on one line, in the placeholder
// colour, as the detailed form of these card pieces draws it; it is not a second line under the
// title.
gui::AnyElement progress_caption_row(const std::string &caption,
                                     const std::optional<std::string> &detail,
                                     const ShellColors &c) {
  // The caption is 14.08 px text on a 25.6 px line and stops at 384 px wide, which leaves room for
  // a long detail beside it. The minimum width of 0 lets the group shrink inside the card.
  auto texts = gui::div().flex_row().items_center().gap(4).min_w(0).child(
      one_line(caption, 0.88f * rem, gui::LineHeight::px(1.6f * rem), c.text).max_w(384));
  // The child is added to texts in place, so this must happen before texts is moved into the row
  // below.
  if (detail)
    texts.child(
        one_line(*detail, 0.75f * rem, gui::LineHeight::factor(1), c.text_placeholder).min_w(0));
  return gui::div()
      .w_full()
      .flex_row()
      .items_center()
      .pt(8)
      .pr(12)
      .pb(4)
      .pl(12)
      .gap(6)
      .rounded(gui::Corners<float>{2, 2, 0, 0})
      .child(gui::svg("icons/folder_open.svg").size(14).flex_none().color(c.text))
      .child(std::move(texts));
}

gui::AnyElement progress_caption_row(const std::string &caption, const ShellColors &c) {
  return progress_caption_row(caption, std::nullopt, c);
}

// The ellipsis character is added here, so labels are passed without it. The label takes the width
// left beside the spinner.
gui::AnyElement progress_loader_row(gui::AnyElement spinner, const std::string &label,
                                    const ShellColors &c) {
  return gui::div()
      .w_full()
      .bg(c.background)
      .border(gui::layout::Edges{1, 0, 1, 0})
      .border_color(c.border_variant)
      .p(8)
      .child(gui::div()
                 .mt(4)
                 .flex_row()
                 .items_center()
                 .gap(4)
                 .child(std::move(spinner))
                 .child(one_line(label + "…", 0.75f * rem, gui::LineHeight::factor(1),
                                 c.text_placeholder)
                            .grow()
                            .min_w(0)));
}

namespace {

// With animations off the still mark is returned and the animation id goes unused. Otherwise the
// mark is wrapped in a repeating animation under that second id.
gui::AnyElement loader_mark(gui::ElementId mark_id, gui::ElementId animation_id, bool animations,
                            gui::Hsla color) {
  gui::AnyElement mark = gui::div()
                             .id(std::move(mark_id))
                             .size(14)
                             .flex_none()
                             .child(gui::svg("icons/loader-circle.svg").size(14).color(color));
  if (!animations)
    return mark;
  return gui::with_animation(
      std::move(mark), std::move(animation_id), gui::Animation{std::chrono::seconds(2)}.repeating(),
      [](gui::AnimatedStyle &s, float t, std::size_t) {
        // One pass of t from 0 to 1 is a full turn in radians; at t = 0.25 the mark has turned by
        // a quarter, π/2.
        s.transform = gui::Transform::rotate(2 * std::numbers::pi_v<float> * t);
      });
}

} // namespace

gui::AnyElement progress_spinner(const std::string &id, std::uint64_t key, bool animations,
                                 const ShellColors &c) {
  // The key goes into the animation's id alone. The mark keeps its identity across operations
  // while a changed key names a new animation.
  return loader_mark(gui::ElementId(id), gui::ElementId(id, key), animations, c.text_placeholder);
}

gui::AnyElement progress_spinner(gui::ElementId id, bool animations, const ShellColors &c) {
  // The copy is made before the call because the order in which arguments are evaluated is not
  // fixed, and id could already have been moved from.
  gui::ElementId animation_id = id;
  return loader_mark(std::move(id), std::move(animation_id), animations, c.text_muted);
}

} // namespace selvor::ui
