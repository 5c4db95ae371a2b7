#include "shell/progress_overlay.h"

#include "gui/element/animation.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <chrono>
#include <numbers>

namespace selvor::ui {

gui::Div progress_backdrop(const std::string &id, const ShellColors &c) {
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

gui::Div progress_card(const std::string &id, const ShellColors &c) {
  return gui::div()
      .id(id)
      .w(34 * 16)
      .flex_col()
      .gap(10)
      .p(16)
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

gui::AnyElement progress_caption_row(const std::string &caption,
                                     const std::optional<std::string> &detail,
                                     const ShellColors &c) {
  auto lines = gui::div().flex_col().gap(2).min_w(0).child(
      gui::div().text_size(13).text_color(c.text).child(gui::text(caption)));
  if (detail)
    lines.child(gui::div().text_size(11).text_color(c.text_muted).child(gui::text(*detail)));
  return gui::div()
      .flex_row()
      .items_start()
      .gap(8)
      .child(gui::div().h(18).flex_none().flex_row().items_center().child(
          gui::svg("icons/folder_open.svg").size(14).color(c.text)))
      .child(std::move(lines));
}

gui::AnyElement progress_caption_row(const std::string &caption, const ShellColors &c) {
  return progress_caption_row(caption, std::nullopt, c);
}

gui::AnyElement progress_loader_row(gui::AnyElement spinner, const std::string &label,
                                    const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(8)
      .child(std::move(spinner))
      .child(gui::div().text_size(12).text_color(c.text_muted).child(gui::text(label + "…")));
}

namespace {

gui::AnyElement loader_mark(gui::ElementId mark_id, gui::ElementId animation_id, bool animations,
                            const ShellColors &c) {
  gui::AnyElement mark =
      gui::div()
          .id(std::move(mark_id))
          .size(14)
          .flex_none()
          .child(gui::svg("icons/loader-circle.svg").size(14).color(c.text_muted));
  if (!animations)
    return mark;
  return gui::with_animation(
      std::move(mark), std::move(animation_id), gui::Animation{std::chrono::seconds(2)}.repeating(),
      [](gui::AnimatedStyle &s, float t, std::size_t) {
        s.transform = gui::Transform::rotate(2 * std::numbers::pi_v<float> * t);
      });
}

} // namespace

gui::AnyElement progress_spinner(const std::string &id, std::uint64_t key, bool animations,
                                 const ShellColors &c) {
  return loader_mark(gui::ElementId(id), gui::ElementId(id, key), animations, c);
}

gui::AnyElement progress_spinner(gui::ElementId id, bool animations, const ShellColors &c) {
  gui::ElementId animation_id = id;
  return loader_mark(std::move(id), std::move(animation_id), animations, c);
}

} // namespace selvor::ui
