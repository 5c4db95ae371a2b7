/*
 * Lays out, scrolls and paints a list whose rows differ in height, building only the rows near the
 * viewport. The scroll position is a top row plus pixels into it, and heights are learned as rows
 * are laid out, with an estimate standing in for the rest. Each prepaint sets the viewport,
 * measures rows from the top one down, settles the scroll position and then places the rows; paint
 * draws those same rows and registers the wheel listener. ListState copies share one State, so the
 * app, the element and that listener move the same list.
 */
#include "gui/element/list.h"

#include "gui/window/window.h"

#include <algorithm>
#include <limits>

namespace gui {

ListState::ListState(size_t count) : s_(std::make_shared<State>()) { reset(count); }

// Every row goes back to unmeasured (-1) and the position to the top; the width, viewport height
// and freeze are kept.
void ListState::reset(size_t count) {
  s_->heights.assign(count, -1);
  s_->measured_sum = 0;
  s_->measured_count = 0;
  s_->top_item = 0;
  s_->top_offset = 0;
}

// Out-of-range bounds are clamped, so end never falls before start. With the top at item 10,
// splice(2, 5, 1) removes 3 and adds 1, leaving the top at 10 - 3 + 1 = 8, the same row.
void ListState::splice(size_t start, size_t end, size_t count) {
  auto &h = s_->heights;
  start = std::min(start, h.size());
  end = std::clamp(end, start, h.size());
  size_t removed = end - start;
  for (size_t i = start; i < end; ++i)
    if (h[i] >= 0) {
      s_->measured_sum -= h[i];
      --s_->measured_count;
    }
  h.erase(h.begin() + static_cast<std::ptrdiff_t>(start),
          h.begin() + static_cast<std::ptrdiff_t>(end));
  h.insert(h.begin() + static_cast<std::ptrdiff_t>(start), count, -1.f);
  if (s_->top_item >= end) {
    s_->top_item = s_->top_item - removed + count;
  } else if (s_->top_item >= start) {
    // The row the position pointed into is gone, so its pixel offset means nothing now.
    s_->top_item = start;
    s_->top_offset = 0;
  }
  if (s_->top_item >= h.size()) {
    s_->top_item = h.empty() ? 0 : h.size() - 1;
    s_->top_offset = 0;
  }
}

// The item is held to the last row, or 0 for an empty list, where count - 1 would wrap.
void ListState::scroll_to(size_t item, float offset) {
  s_->top_item = std::min(item, item_count() ? item_count() - 1 : 0);
  s_->top_offset = std::max(0.f, offset);
}

// The old height leaves the sum before the new one enters, so a row measured again each frame
// counts once. A negative height marks the row unmeasured; the index is not checked.
void ListState::set_height(size_t item, float h) {
  float &old = s_->heights[item];
  if (old >= 0) {
    s_->measured_sum -= old;
    --s_->measured_count;
  }
  old = h;
  if (h >= 0) {
    s_->measured_sum += h;
    ++s_->measured_count;
  }
}

// The mean of the measured rows, or 24 before there are any. With 20 and 40 measured out of five
// rows it is 30, and the content height is 60 + 3 * 30 = 150.
float ListState::estimate() const {
  return s_->measured_count
             ? static_cast<float>(s_->measured_sum / static_cast<double>(s_->measured_count))
             : 24.f;
}

float ListState::height_of(size_t item) const {
  float h = s_->heights[item];
  return h >= 0 ? h : estimate();
}

// Walks every row above the top one. The result can change as the estimate does, while the top
// item and offset, and so what is in view, stay put.
float ListState::scroll_top() const {
  float y = s_->top_offset;
  float est = estimate();
  for (size_t i = 0; i < s_->top_item && i < s_->heights.size(); ++i)
    y += s_->heights[i] >= 0 ? s_->heights[i] : est;
  return y;
}

float ListState::content_height() const {
  if (s_->frozen)
    return s_->frozen_height;
  const auto unmeasured = static_cast<double>(s_->heights.size() - s_->measured_count);
  return static_cast<float>(s_->measured_sum + unmeasured * estimate());
}

// Works in pixels from the top, then walks down the rows to turn the target back into item and
// offset. For heights 20, 30, 40 and a viewport of 50, scrolling 35 from the top is within the
// limit of 40 and lands on item 1, offset 15.
void ListState::scroll_by(float px) {
  float target =
      std::clamp(scroll_top() + px, 0.f, std::max(0.f, content_height() - s_->viewport_height));
  size_t i = 0;
  float est = estimate();
  while (i + 1 < s_->heights.size()) {
    float h = s_->heights[i] >= 0 ? s_->heights[i] : est;
    if (target < h)
      break;
    target -= h;
    ++i;
  }
  s_->top_item = i;
  s_->top_offset = target;
}

void ListState::set_viewport(float width, float height) {
  if (width != s_->width) {
    // Rows wrap differently at another width.
    std::fill(s_->heights.begin(), s_->heights.end(), -1.f);
    s_->measured_sum = 0;
    s_->measured_count = 0;
    s_->width = width;
  }
  // While not frozen, the frozen height follows the content, so freezing holds the value from the
  // latest call.
  s_->viewport_height = height;
  if (!s_->frozen)
    s_->frozen_height = content_height();
}

// A position within the limit is left exactly as it is; scroll_by(0) does the pulling back.
void ListState::clamp() {
  float max = std::max(0.f, content_height() - s_->viewport_height);
  if (scroll_top() > max)
    scroll_by(0);
}

// The rows are not children of this node; prepaint lays each out detached.
layout::NodeId List::request_layout(Window &window) {
  layout::Style s = style_.layout;
  s.set_overflow(layout::Overflow::scroll);
  return node_ = window.layout_tree().add(s);
}

void List::prepaint(Point parent_origin, Window &window) {
  auto box = window.layout_tree().box(node_);
  bounds_ = {{parent_origin.x + box.x, parent_origin.y + box.y}, {box.width, box.height}};
  window.push_element_id(id_);
  hitbox_ = window.insert_hitbox(bounds_);
  window.begin_record(id_, bounds_, hitbox_);
  // Must come before the rows are built: a new width discards old heights, and clamping needs the
  // viewport height.
  state_.set_viewport(bounds_.size.width, bounds_.size.height);
  items_.clear();
  window.push_scroll_mask(bounds_, false, true);
  // Build rows from the top one until the viewport is full, measuring as we go.
  bool at_end = false;
  // Measuring rows alters the content height that limits the scroll, so passes repeat until the
  // position holds, four at most.
  for (int pass = 0; pass < 4; ++pass) {
    items_.clear();
    // The top row starts above the viewport by its offset: with offset 15, rows of 40 and a
    // viewport of 100, rows start at -15, 25 and 65, and the next, at 105, is not built.
    float y = -state_.top_offset();
    for (size_t i = state_.top_item(); i < state_.item_count() && y < bounds_.size.height; ++i) {
      AnyElement e = render_(i, window);
      if (!e)
        continue;
      auto n = e->request_layout(window);
      float h = window.layout_detached(n, {bounds_.size.width, 1e6f}, true).height;
      state_.set_height(i, h);
      items_.push_back({i, std::move(e)});
      y += h;
    }
    // Scrolled past the end (rows shrank or were removed, or were estimated too low): pull
    // back, then stay at the end that the rows measured on the way may have moved down.
    float before = state_.scroll_top();
    // Far past any end, so scroll_by clamps it to the last position; the division leaves room to
    // add the current position without overflow.
    if (at_end)
      state_.scroll_by(std::numeric_limits<float>::max() / 4);
    else
      state_.clamp();
    if (state_.scroll_top() == before)
      break;
    at_end = true;
  }
  // One row more at each end, out of view: the keyboard steps onto it and the list scrolls it
  // in, and so on row by row.
  const auto build = [&](size_t i) {
    AnyElement e = render_(i, window);
    if (!e)
      return e;
    auto n = e->request_layout(window);
    state_.set_height(i, window.layout_detached(n, {bounds_.size.width, 1e6f}, true).height);
    return e;
  };
  float y = bounds_.top() - state_.top_offset();
  if (!items_.empty() && items_.front().first > 0)
    if (AnyElement e = build(items_.front().first - 1)) {
      // build has just measured this row, so its real height is used and the rows in view do not
      // shift.
      y -= state_.height_of(items_.front().first - 1);
      items_.insert(items_.begin(), {items_.front().first - 1, std::move(e)});
    }
  if (!items_.empty() && items_.back().first + 1 < state_.item_count())
    if (AnyElement e = build(items_.back().first + 1))
      items_.push_back({items_.back().first + 1, std::move(e)});
  // A reveal already pending before the rows are prepainted is not this list's to take.
  const bool reveal_before = window.ring_to_reveal();
  window.access_list_rows(state_.item_count());
  for (auto &[i, e] : items_) {
    // The row's index, not its place in items_, enters the id path, so a row keeps its element
    // state as others scroll in or out.
    window.push_child_index(i);
    window.set_access_row(i);
    e->prepaint({bounds_.left(), y}, window);
    window.set_access_row(std::nullopt);
    window.pop_element_id();
    y += state_.height_of(i);
  }
  // The ring moved to a row cut off or out of view: the least scroll that shows it whole.
  if (!reveal_before && window.ring_to_reveal()) {
    const Bounds b = *window.take_ring_to_reveal();
    float by = 0;
    // A ring taller than the viewport cannot be shown whole and causes no scroll. One ending at
    // 130 in a viewport ending at 100 scrolls by 30.
    if (b.size.height <= bounds_.size.height && b.top() < bounds_.top())
      by = b.top() - bounds_.top();
    else if (b.size.height <= bounds_.size.height && b.bottom() > bounds_.bottom())
      by = b.bottom() - bounds_.bottom();
    if (by != 0) {
      state_.scroll_by(by);
      // The rows were already placed at the old position, so the scroll shows in the next frame.
      window.refresh();
    }
  }
  window.pop_content_mask();
  window.end_hitbox_subtree(hitbox_);
  window.end_record();
  window.pop_element_id();
}

void List::paint(Window &window) {
  window.push_element_id(id_);
  auto &scene = window.paint_scene();
  scene.push(PushClip{bounds_, {}, false, true});
  window.push_content_mask(bounds_);
  for (auto &[i, e] : items_) {
    window.push_child_index(i);
    e->paint(window);
    window.pop_element_id();
  }
  window.pop_content_mask();
  scene.push(PopClip{});
  HitboxId hb = hitbox_;
  // The copy shares the State, so the listener scrolls the app's list.
  ListState state = state_;
  window.on_mouse_event<ScrollWheelEvent>(
      [hb, state](const ScrollWheelEvent &e, DispatchPhase phase, Window &w) mutable {
        if (phase != DispatchPhase::bubble || !w.is_hovered(hb))
          return;
        float before = state.scroll_top();
        state.scroll_by(-e.delta.y);
        // At either end nothing moves and the event goes on, so another listener can use it.
        if (state.scroll_top() != before) {
          w.refresh();
          w.stop_propagation();
        }
      });
  window.pop_element_id();
}

} // namespace gui
