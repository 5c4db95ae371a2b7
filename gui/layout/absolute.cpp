#include "gui/layout/engine.h"
#include "gui/layout/layout_math.h"

#include <algorithm>
#include <cmath>

namespace gui::layout {

void Engine::place_absolute_descendants(NodeId cb) {
  if (tree_.absolute_nodes_ > 0)
    place_absolute_in(cb, cb, 0, 0);
}

void Engine::place_absolute_in(NodeId cb, NodeId parent, float ox, float oy) {
  for (NodeId c : children(parent)) {
    const Tree::Node &cn = nodes_[c];
    switch (cn.style.position) {
    case Position::absolute:
      place_absolute(c, cb, parent, ox, oy);
      break;
    case Position::relative:
      break; // a containing block of its own, already done
    case Position::static_:
      place_absolute_in(cb, c, ox + cn.box.x, oy + cn.box.y);
      break;
    }
  }
}

// `ox`, `oy`: the static parent's border box relative to the containing block's.
void Engine::place_absolute(NodeId id, NodeId cb, NodeId parent, float ox, float oy) {
  const Style &cbs = nodes_[cb].style;
  const Box cbox = nodes_[cb].box;
  const float cbw = std::max(0.f, cbox.width - cbs.border.left - cbs.border.right);
  const float cbh = std::max(0.f, cbox.height - cbs.border.top - cbs.border.bottom);
  const Style &s = nodes_[id].style;
  const Sides pb = padding_border(s);
  Sides m = margins(s, cbw);
  const float l = resolve(s.inset.left, cbw), r = resolve(s.inset.right, cbw);
  const float t = resolve(s.inset.top, cbh), b = resolve(s.inset.bottom, cbh);

  const float min_w = resolve_or(s.min_width, cbw, 0), max_w = resolve_or(s.max_width, cbw, inf);
  const float min_h = resolve_or(s.min_height, cbh, 0), max_h = resolve_or(s.max_height, cbh, inf);
  // Static position: where it would sit as the only item of its parent.
  const Style &ps = nodes_[parent].style;
  const Sides ppb = padding_border(ps);
  const Box pbox = nodes_[parent].box;
  const float pin_w = std::max(0.f, pbox.width - ppb.horizontal());
  const float pin_h = std::max(0.f, pbox.height - ppb.vertical());
  const bool prow = is_row(ps.flex_direction);
  AlignSelf main_align = AlignSelf::flex_start;
  switch (ps.justify_content) {
  case JustifyContent::flex_start:
  case JustifyContent::space_between:
    main_align = AlignSelf::flex_start;
    break;
  case JustifyContent::flex_end:
    main_align = AlignSelf::flex_end;
    break;
  case JustifyContent::center:
  case JustifyContent::space_around:
  case JustifyContent::space_evenly:
    main_align = AlignSelf::center;
    break;
  }
  if (is_reverse(ps.flex_direction)) {
    if (main_align == AlignSelf::flex_start)
      main_align = AlignSelf::flex_end;
    else if (main_align == AlignSelf::flex_end)
      main_align = AlignSelf::flex_start;
  }
  const AlignSelf cross_align = used_align(s, ps);
  float w = resolve(s.width, cbw);
  if (!known(w) && known(l) && known(r))
    w = std::max(0.f, cbw - l - r) - m.left - m.right;
  if (known(w)) {
    w = std::max(pb.horizontal(), clamp(w, min_w, max_w));
  } else {
    intrinsic_widths(id);
    const Tree::Node &n = nodes_[id];
    float room = cbw - (known(l) ? l : 0) - (known(r) ? r : 0) - m.left - m.right;
    if (!known(l) && !known(r)) {
      // From its static position to the far edge it may grow towards.
      float left = ox + ppb.left - cbs.border.left;
      AlignSelf along = prow ? main_align : cross_align;
      if (along == AlignSelf::flex_end)
        room = left + pin_w - m.left - m.right;
      else if (along != AlignSelf::center)
        room = cbw - left - m.left - m.right;
    }
    w = std::min(n.max_content_width, std::max(n.min_content_width, room));
    w = std::max(pb.horizontal(), clamp(w, min_w, max_w));
  }
  // Between a top and a bottom inset, align-self places the box; by default it stretches.
  const bool self_aligned = s.align_self == AlignSelf::flex_start ||
                            s.align_self == AlignSelf::flex_end ||
                            s.align_self == AlignSelf::center;
  float h = resolve(s.height, cbh);
  if (!known(h) && known(t) && known(b) && !self_aligned)
    h = std::max(0.f, cbh - t - b) - m.top - m.bottom;
  const bool content_height = !known(h);
  if (known(h)) {
    h = std::max(pb.vertical(), clamp(h, min_h, max_h));
  } else {
    Sizing q{w,
             nan,
             cbw,
             cbh,
             AvailableSpace::definite(w),
             AvailableSpace::definite(
                 std::max(0.f, cbh - (known(t) ? t : 0) - (known(b) ? b : 0) - m.top - m.bottom))};
    h = layout(id, q, Need::size).height;
  }

  // Auto margins take the room left between two insets (never less than none).
  auto settle = [](Length ms, Length me, float &a, float &z, float room) {
    if (ms.is_auto() && me.is_auto()) {
      if (room >= 0)
        a = z = room / 2;
      else
        z = room;
    } else if (ms.is_auto()) {
      a = room;
    } else if (me.is_auto()) {
      z = room;
    }
  };
  const float between_w = std::max(0.f, cbw - (known(l) ? l : 0) - (known(r) ? r : 0));
  const float between_h = std::max(0.f, cbh - (known(t) ? t : 0) - (known(b) ? b : 0));
  if (known(l) && known(r))
    settle(s.margin.left, s.margin.right, m.left, m.right, between_w - w - m.left - m.right);
  const bool auto_v = s.margin.top.is_auto() || s.margin.bottom.is_auto();
  if (known(t) && known(b))
    settle(s.margin.top, s.margin.bottom, m.top, m.bottom, between_h - h - m.top - m.bottom);

  const float outer_w = w + m.left + m.right, outer_h = h + m.top + m.bottom;
  const float static_x =
      ox + ppb.left + align_offset(prow ? main_align : cross_align, pin_w, outer_w) + m.left;
  const float static_y =
      oy + ppb.top + align_offset(prow ? cross_align : main_align, pin_h, outer_h) + m.top;

  float x = known(l)   ? cbs.border.left + l + m.left
            : known(r) ? cbs.border.left + cbw - r - m.right - w
                       : static_x;
  float y = known(t)   ? cbs.border.top + t + m.top
            : known(b) ? cbs.border.top + cbh - b - m.bottom - h
                       : static_y;
  if (known(t) && known(b) && !auto_v && self_aligned) {
    // Aligned in the room between the insets; when they cross, the bottom one gives way.
    // A box that overflows that room is moved back inside the containing block (or the
    // room, where that reaches further) while it fits, unless the block scrolls.
    float start = cbs.border.top + t;
    float end = std::max(start, cbs.border.top + cbh - b);
    float outer = h + m.top + m.bottom;
    y = start + m.top + align_offset(s.align_self, end - start, outer);
    if (outer > end - start && !cbs.is_scroll_container()) {
      float lo = std::min(cbs.border.top, start) + m.top;
      float hi = std::max(cbs.border.top + cbh, end) - h - m.bottom;
      if (hi >= lo)
        y = clamp(y, lo, hi);
    }
  }

  Sizing q{w, h, cbw, cbh, AvailableSpace::definite(w), AvailableSpace::definite(h)};
  q.height_indefinite = content_height;
  layout(id, q, Need::layout);
  // Boxes are kept relative to the tree parent.
  nodes_[id].box = {x - ox, y - oy, w, h};
}

} // namespace gui::layout
