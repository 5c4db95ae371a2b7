/*
 * Draws a scrollbar column, turns mouse events on it into scroll offsets, and builds the paging
 * hints of sideways rows. `scrollbar` lays out the column, and on each paint `paint_column` draws
 * it and registers window listeners: a press on the thumb stores a grab, moves turn the grab into
 * an offset, and the release clears it. The drag lives with the owner, behind the closures of
 * `ScrollbarProps`, so it outlasts the frame that started it. `use_scroll_handle` and
 * `use_list_state` fill in the geometry and scroll closures, which must be set before painting.
 */
#include "components/scrollbars/scrollbar.h"

#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/scene/scene.h"
#include "gui/window/window.h"

#include <algorithm>
#include <memory>
#include <numbers>

namespace selvor::components {
namespace {

// The radius of 3 is half the 6 px width, which gives the bar round ends.
gui::QuadPrimitive bar(gui::Bounds b, gui::Hsla color) {
  gui::QuadPrimitive q;
  q.bounds = b;
  q.background = gui::Fill::solid(color);
  q.corner_radii = {3, 3, 3, 3};
  return q;
}

// Half-open on both axes: the left and top edges count as inside, the right and bottom ones do
// not.
bool inside(gui::Bounds b, gui::Point p) {
  return p.x >= b.origin.x && p.x < b.origin.x + b.size.width && p.y >= b.origin.y &&
         p.y < b.origin.y + b.size.height;
}

void paint_column(const ScrollbarProps &p, gui::Bounds b, gui::Window &window) {
  auto &scene = window.paint_scene();
  float right = b.origin.x + b.size.width;
  if (p.track)
    scene.push(
        bar({{right - 10, b.origin.y + 4}, {6, std::max(b.size.height - 8, 0.0f)}}, *p.track));
  // Empty when there is nothing to scroll; then the track, if any, is drawn without a thumb.
  auto g = p.geometry(b.origin.y, b.size.height);
  if (g)
    scene.push(bar({{right - 10, b.origin.y + g->thumb_top}, {6, g->thumb_length}}, p.thumb));

  // Window-wide, so that a drag goes on outside the column.
  auto props = std::make_shared<ScrollbarProps>(p);
  window.on_mouse_event<gui::MouseDownEvent>(
      [props, b, right](const gui::MouseDownEvent &e, gui::DispatchPhase phase, gui::Window &w) {
        // Handled while bubbling, whereas moves and releases are taken in the capture phase, ahead
        // of the elements under the pointer.
        if (phase != gui::DispatchPhase::bubble)
          return;
        // Asked anew on each event, since the content or the offset may have changed after this
        // paint.
        auto g = props->geometry(b.origin.y, b.size.height);
        if (g && on_thumb(*g, right, e.position.x, e.position.y)) {
          // The grab keeps the thumb from jumping to the pointer: a press at y 140 on a thumb
          // whose top is at 129 stores 11, and later moves hold that distance.
          props->set_drag(e.position.y - (b.origin.y + g->thumb_top));
          w.refresh();
        }
        // Covers the whole column, not just the thumb, so a press beside the thumb does not reach
        // what lies behind it either.
        if (props->consume_press && e.button == gui::MouseButton::left && inside(b, e.position))
          w.stop_propagation();
      });
  window.on_mouse_event<gui::MouseMoveEvent>(
      [props, b](const gui::MouseMoveEvent &e, gui::DispatchPhase phase, gui::Window &w) {
        // The stored grab alone says a drag runs; the release ends it.
        if (phase != gui::DispatchPhase::capture)
          return;
        auto grab = props->drag();
        if (!grab)
          return;
        auto g = props->geometry(b.origin.y, b.size.height);
        // The content may have come to fit during the drag; the grab stays until the release.
        if (!g)
          return;
        props->scroll_to(dragged_offset(*g, e.position.y, *grab));
        w.refresh();
      });
  window.on_mouse_event<gui::MouseUpEvent>(
      [props, b](const gui::MouseUpEvent &e, gui::DispatchPhase phase, gui::Window &w) {
        if (phase != gui::DispatchPhase::capture || !props->drag())
          return;
        // Cleared before `hide` runs, so that an owner asking for the drag there finds none.
        props->set_drag(std::nullopt);
        if (props->hide && !inside(b, e.position))
          props->hide(w);
        w.refresh();
      });
}

} // namespace

gui::AnyElement scrollbar(ScrollbarProps props) {
  auto shared = std::make_shared<ScrollbarProps>(std::move(props));
  auto column = gui::div()
                    .id(shared->id)
                    .absolute()
                    .top(0)
                    .right(0)
                    .w(scrollbar_column_width)
                    .h(gui::layout::Length::percent(100))
                    .cursor_pointer();
  // Opacity is set only while fading; a value below 0 is held to 0.
  if (shared->opacity < 1)
    column.opacity(std::max(shared->opacity, 0.0f));
  // Painting happens after this function has returned, so the canvas shares ownership of the
  // props.
  column.child(gui::canvas([](gui::Bounds, gui::Window &) {},
                           [shared](gui::Bounds b, gui::Window &w) { paint_column(*shared, b, w); })
                   .size_full());
  return column;
}

void use_scroll_handle(ScrollbarProps &props, const gui::ScrollHandle &handle) {
  props.geometry = [handle](float top, float height) {
    return scroll_handle_thumb_geometry(handle, top, height);
  };
  // Handle offsets are negative when scrolled down, hence the sign; the sideways offset is kept.
  props.scroll_to = [h = handle](float offset) mutable { h.set_offset({h.offset().x, -offset}); };
}

void use_list_state(ScrollbarProps &props, gui::ListState state) {
  props.geometry = [state](float top, float height) {
    return thumb_geometry(top, height, state.content_height() - height, state.scroll_top());
  };
  // The list scrolls by a distance, not to a place: asked for 300 while at 120, it moves by 180.
  props.scroll_to = [state](float offset) mutable { state.scroll_by(offset - state.scroll_top()); };
}

namespace {

constexpr float edge_hint_width = 28;

// The scroll offset (positive, along x) after a press on a hint: about a page on, then moved so
// that the first child the hint would cover starts just past the left hint, where the user
// reads it from its first letter.
float paged_offset(const gui::ScrollHandle &handle, bool left, float page, std::size_t first) {
  const float offset = -handle.offset().x;
  float target = std::max(0.0f, left ? offset - page : offset + page);
  const auto &children = handle.child_bounds();
  for (std::size_t i = first; i < children.size(); ++i) {
    const gui::Bounds &b = children[i];
    // The half pixel keeps rounding from picking a child that ends right at the hint's edge. With
    // a target of 160, a child spanning 170 to 250 is the first to end past 188.5, so the target
    // becomes 142 and the child starts at 28. If that child is `first` itself, the row goes back
    // to its very start.
    if (b.right() > target + edge_hint_width + 0.5f) {
      target = i == first ? 0.0f : b.left() - edge_hint_width;
      break;
    }
  }
  // Near the end the row stops at its furthest offset, even if that leaves a child partly under
  // the left hint.
  return std::clamp(target, 0.0f, handle.max_offset().width);
}

} // namespace

std::vector<gui::AnyElement> scroll_edge_hints(const char *id, const gui::ScrollHandle &handle,
                                               gui::Hsla background, gui::Hsla chevron,
                                               std::size_t first_item) {
  std::vector<gui::AnyElement> out;
  const float offset = -handle.offset().x, most = handle.max_offset().width;
  // Less than a pixel of overflow counts as fitting.
  if (most < 1)
    return out;
  // A page is 80 % of the visible width but at least 40 px: a 200 px row moves by 160.
  const float page = std::max(40.0f, handle.viewport().size.width * 0.8f);
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    // Each hint goes away within a pixel of its own edge; in between, both show. With a furthest
    // offset of 300, the right one is left out above 299.
    if (left ? offset < 1 : offset > most - 1)
      continue;
    auto hint =
        gui::div()
            .id(gui::ElementId(id, static_cast<std::size_t>(side)))
            // Named for a reader, who may press it; the keyboard reaches the hidden tabs by
            // the arrows, which scroll them in.
            .accessible({.role = gui::AccessRole::push_button,
                         .name = left ? "Scroll tabs left" : "Scroll tabs right",
                         .skipped_by_tab = true})
            .absolute()
            .top(0)
            .bottom(0)
            .w(edge_hint_width)
            .flex_row()
            .items_center()
            .cursor_pointer()
            .bg(gui::Fill::linear_gradient(
                left ? 270.0f : 90.0f,
                {{0, background.with_alpha(0)}, {0.55f, background}, {1, background}}))
            .on_mouse_down(
                gui::MouseButton::left,
                [handle, page, left, first_item](const gui::MouseDownEvent &, gui::Window &w) {
                  // The captured handle is const inside this lambda, so the offset is set through
                  // a copy.
                  auto h = handle;
                  h.set_offset({-paged_offset(handle, left, page, first_item), h.offset().y});
                  w.refresh();
                  w.stop_propagation();
                })
            .child(gui::svg("icons/chevron-right.svg")
                       .size(12)
                       .color(chevron)
                       .transform(left ? gui::Transform::rotate(std::numbers::pi_v<float>)
                                       : gui::Transform::identity()));
    if (left)
      hint.left(0).pl(2);
    else
      hint.right(0).justify_end().pr(2);
    out.push_back(std::move(hint));
  }
  return out;
}

} // namespace selvor::components
