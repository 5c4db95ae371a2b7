/*
 * Shows a long list by rendering the rows in view, plus row 0 when the height has to be measured.
 * Each frame runs request_layout, prepaint and paint in that order: prepaint settles the scroll
 * position and fills items_, which paint then draws. The position lives in the ScrollHandle's
 * shared state as a row and the pixels past it, so the wheel handler set up in paint moves what
 * the next prepaint reads.
 */
#include "gui/element/uniform_list.h"

#include "gui/window/window.h"

#include <algorithm>
#include <cmath>

namespace gui {

layout::NodeId UniformList::request_layout(Window &window) {
  // A copy, so style_ keeps its own overflow. The node gets no children: the rows do not
  // contribute to the list's size.
  layout::Style s = style_.layout;
  s.set_overflow(layout::Overflow::scroll);
  return node_ = window.layout_tree().add(s);
}

void UniformList::prepaint(Point parent_origin, Window &window) {
  auto &tree = window.layout_tree();
  auto box = tree.box(node_);
  bounds_ = {{parent_origin.x + box.x, parent_origin.y + box.y}, {box.width, box.height}};
  window.push_element_id(id_);
  auto &pad = style_.layout.padding;
  auto &bw = style_.layout.border;
  // The box inside border and padding, held at zero when those are larger than the bounds.
  Bounds content{{bounds_.left() + bw.left + pad.left, bounds_.top() + bw.top + pad.top},
                 {std::max(0.f, bounds_.size.width - bw.left - bw.right - pad.left - pad.right),
                  std::max(0.f, bounds_.size.height - bw.top - bw.bottom - pad.top - pad.bottom)}};
  hitbox_ = window.insert_hitbox(bounds_);
  window.begin_record(id_, bounds_, hitbox_);

  float h = item_height_.value_or(0);
  // Row 0 stands for all rows, measured at the content width with ample height. The element is
  // then dropped, so row 0 is rendered again if it is in view.
  if (!item_height_ && count_ > 0) {
    auto first = render_(0, 1, window);
    if (!first.empty()) {
      auto n = first[0]->request_layout(window);
      h = window.layout_detached(n, {content.size.width, 1e6f}, true).height;
    }
  }
  items_.clear();
  first_ = last_ = 0;
  if (h > 0 && count_ > 0) {
    const float view_h = content.size.height;
    scroll_.set_list_layout(content, h, count_);
    const bool centered = scroll_.pending_centered();
    if (auto item = scroll_.take_pending_item()) {
      // An index past the end means the last row; count_ is above zero here, so the subtraction
      // cannot wrap.
      size_t i = std::min(*item, count_ - 1);
      ScrollHandle::ListPosition pos = scroll_.list_position();
      // Where row i stands relative to the viewport's top, in rows and pixels.
      auto row_top = [&](size_t row) {
        // Converted before subtracting, since unsigned indices would wrap for a row above the
        // viewport. With h 20 and position {10, 5}, row 8 is at -45.
        return (static_cast<double>(row) - static_cast<double>(pos.item)) * h - pos.within;
      };
      double top = row_top(i);
      bool fully_visible = top >= 0 && top + h <= view_h;
      if (!fully_visible) {
        // The wanted distance from the viewport's top to the row's: the middle, or the nearer edge
        // for the shortest move.
        double want = centered ? (view_h - h) / 2 : (top < 0 ? 0.0 : view_h - h);
        // Content pixels above the viewport. With h 20 and view_h 90, row 30 reached from above
        // wants 70: 600 - 70 = 530, so the position is row 26 plus 10.
        double above = std::max(0.0, static_cast<double>(i) * h - want);
        auto first = static_cast<size_t>(std::floor(above / h));
        scroll_.set_list_position(
            {first, static_cast<float>(above - static_cast<double>(first) * h)});
      }
    }
    // Comes after the item request, so the bottom wins when both are pending.
    if (scroll_.take_pending_bottom())
      scroll_.set_list_position({count_, 0});
    ScrollHandle::ListPosition pos = scroll_.list_position();
    first_ = std::min(count_, pos.item);
    // Counts cut rows at both ends: h 20 and view_h 90 give 5 rows at within 10, but 6 at within
    // 15.
    auto in_view = static_cast<size_t>(std::ceil((pos.within + view_h) / h));
    last_ = std::min(count_, first_ + in_view);
    if (last_ > first_)
      items_ = render_(first_, last_, window);
    window.push_content_mask(content);
    window.access_list_rows(count_);
    for (size_t k = 0; k < items_.size(); ++k) {
      auto n = items_[k]->request_layout(window);
      window.layout_detached(n, {content.size.width, h}, true);
      // Measured from the first visible row, not the top of the list, so the float stays small and
      // exact at high row numbers.
      float y = content.top() + h * static_cast<float>(k) - pos.within;
      // The row's index in the whole list, not k, so its id stays the same while scrolling. paint
      // pushes the same one.
      window.push_child_index(first_ + k);
      window.set_access_row(first_ + k);
      items_[k]->prepaint({content.left(), y}, window);
      window.set_access_row(std::nullopt);
      window.pop_element_id();
    }
    window.pop_content_mask();
  } else {
    // Without rows or a height the position is reset; pending scroll requests are not taken and
    // wait for a later frame.
    scroll_.set_list_layout(content, 0, 0);
    scroll_.set_list_position({});
  }
  window.end_hitbox_subtree(hitbox_);
  window.end_record();
  window.pop_element_id();
}

void UniformList::paint(Window &window) {
  window.push_element_id(id_);
  auto &scene = window.paint_scene();
  if (style_.background)
    scene.push(QuadPrimitive{bounds_,
                             *style_.background,
                             {},
                             transparent_black(),
                             BorderStyle::solid,
                             style_.corner_radii});
  scene.push(PushClip{bounds_, style_.corner_radii, false, true});
  window.push_content_mask(bounds_);
  for (size_t k = 0; k < items_.size(); ++k) {
    window.push_child_index(first_ + k);
    items_[k]->paint(window);
    window.pop_element_id();
  }
  window.pop_content_mask();
  scene.push(PopClip{});
  HitboxId hb = hitbox_;
  // The copy shares the scroll state and keeps it alive, so the handler needs no pointer to this
  // element.
  ScrollHandle handle = scroll_;
  window.on_mouse_event<ScrollWheelEvent>(
      [hb, handle](const ScrollWheelEvent &e, DispatchPhase phase, Window &w) mutable {
        if (phase != DispatchPhase::bubble || !w.is_hovered(hb))
          return;
        auto before = handle.list_position();
        handle.scroll_by({0, e.delta.y});
        // If nothing moved, the event travels on, so an outer scroller can use it.
        if (handle.list_position() != before) {
          w.refresh();
          w.stop_propagation();
        }
      });
  window.pop_element_id();
}

} // namespace gui
