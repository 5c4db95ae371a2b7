/*
 * Lays out a subtree in one recursive pass from a chosen root, then walks it again to turn
 * parent-relative boxes into root-relative positions. A node's size comes from its parent's
 * demand, its own style or its content, in that order, and the caller's need decides how much work
 * is done: a width, a size or a full layout. Sizes and intrinsic widths are cached on the nodes
 * and hold for one run, which clears them first. NaN stands for a size that is not known yet.
 */
#include "gui/layout/engine.h"
#include "gui/layout/layout_math.h"

#include <algorithm>
#include <cmath>

namespace gui::layout {

// A leaf's answer, kept to sizes the layout can use.
Extent Engine::measure(const Tree::Node &n, const MeasureQuery &q) {
  Extent e = n.measure(n.measure_context, q);
  // NaN, infinite, zero and negative answers become 0 and larger ones stop at 1e7, so the sums
  // made from them stay finite.
  auto sane = [](float v) { return std::isfinite(v) && v > 0 ? std::min(v, 1e7f) : 0.f; };
  return {sane(e.width), sane(e.height)};
}

std::span<const NodeId> Engine::children(NodeId id) const { return tree_.children(id); }

void Engine::run(NodeId root, Extent available) {
  if (root >= nodes_.size())
    return;
  // Only the subtree is touched: a window may lay out detached pieces of its tree.
  auto &stack = scratch_.stack;
  stack.assign(1, root);
  while (!stack.empty()) {
    Tree::Node &n = nodes_[stack.back()];
    stack.pop_back();
    // Cached answers depend on styles and content that may have changed since the last run, so
    // none may survive into this one.
    n.cache_used = 0;
    n.cache_next = 0;
    n.intrinsic_known = false;
    // The id was popped with the stack entry; the node's place in the contiguous array gives it
    // back.
    for (NodeId c : children(static_cast<NodeId>(&n - nodes_.data())))
      stack.push_back(c);
  }
  scratch_.items.clear();
  scratch_.lines.clear();
  // Marks the root as a containing block for absolute descendants even when its own position is
  // static.
  root_ = root;

  // The root is sized like a block: its own size, else the available size, else its content.
  const Style &s = nodes_[root].style;
  // An infinite or NaN room becomes NaN, so percentages against it stay unresolved and the root
  // falls back to its content.
  float aw = std::isfinite(available.width) ? available.width : nan;
  float ah = std::isfinite(available.height) ? available.height : nan;
  Sides pb = padding_border(s);
  // With an auto width, 800 available and a maximum of 600, `v` starts at 800 and ends at 600.
  // Padding plus border is the floor applied last, so it wins over a smaller maximum. NaN is
  // passed on and leaves the choice to layout().
  auto own = [&](Length size, Length min, Length max, float avail, float floor) {
    float v = resolve(size, avail);
    if (!known(v))
      v = avail;
    if (!known(v))
      return nan;
    return std::max(floor, clamp(v, resolve_or(min, avail, 0), resolve_or(max, avail, inf)));
  };
  Sizing in;
  in.known_w = own(s.width, s.min_width, s.max_width, aw, pb.horizontal());
  in.known_h = own(s.height, s.min_height, s.max_height, ah, pb.vertical());
  in.basis_w = aw;
  in.basis_h = ah;
  in.avail_w = known(aw) ? AvailableSpace::definite(aw) : AvailableSpace::max_content();
  in.avail_h = known(ah) ? AvailableSpace::definite(ah) : AvailableSpace::max_content();
  Extent size = layout(root, in, Need::layout);

  Tree::Node &r = nodes_[root];
  // The other boxes are written by their parents; the root has none, so its origin is set here.
  r.box = {0, 0, size.width, size.height};
  r.root_x = r.root_y = 0;
  stack.assign(1, root);
  while (!stack.empty()) {
    NodeId id = stack.back();
    stack.pop_back();
    const Tree::Node &p = nodes_[id];
    // A node is pushed only after its own root position is set, so a parent's is final when its
    // children read it. A child at x 10 in a parent at 30 ends at 40.
    for (NodeId c : children(id)) {
      Tree::Node &n = nodes_[c];
      n.root_x = p.root_x + n.box.x;
      n.root_y = p.root_y + n.box.y;
      stack.push_back(c);
    }
  }
}

// Settles the width first, since a height may depend on it, then hands leaves and containers to
// their own routines. A full layout skips the cache because it must write boxes, not just return a
// size. A request for a width alone may return a NaN height.
Extent Engine::layout(NodeId id, const Sizing &in, Need need) {
  Tree::Node &n = nodes_[id];
  const Style &s = n.style;
  Sides pb = padding_border(s);

  // A size fixed by the parent is taken as it is; the node's own minimum and maximum are not
  // applied to it again.
  float w = in.known_w;
  if (!known(w)) {
    w = resolve(s.width, in.basis_w);
    if (known(w))
      w = std::max(pb.horizontal(), clamp(w, resolve_or(s.min_width, in.basis_w, 0),
                                          resolve_or(s.max_width, in.basis_w, inf)));
  }
  float h = in.known_h;
  if (!known(h) && !in.content_only) {
    h = resolve(s.height, in.basis_h);
    if (known(h))
      h = std::max(pb.vertical(), clamp(h, resolve_or(s.min_height, in.basis_h, 0),
                                        resolve_or(s.max_height, in.basis_h, inf)));
  }

  if (need != Need::layout) {
    // With the wanted sizes already fixed, neither the content nor the cache needs a look.
    if (known(w) && (known(h) || need == Need::width))
      return {w, h};
    // An answer is reused only when all the inputs match. One stored for a width request has a NaN
    // height and cannot serve a size request, while a size answer can serve a width request.
    for (int i = 0; i < n.cache_used; ++i) {
      const Tree::CacheEntry &e = n.cache[i];
      if (same(e.known_w, in.known_w) && same(e.known_h, in.known_h) &&
          same(e.basis_w, in.basis_w) && same(e.basis_h, in.basis_h) &&
          same(e.avail_w, in.avail_w) && same(e.avail_h, in.avail_h) &&
          e.content_only == in.content_only && e.height_indefinite == in.height_indefinite &&
          (need == Need::width || known(e.result.height)))
        return e.result;
    }
  }

  if (!known(w)) {
    // Inline size first, as a block would: fit-content of the room given.
    intrinsic_widths(id);
    w = fit(in.avail_w, n.min_content_width, n.max_content_width);
    w = std::max(pb.horizontal(), clamp(w, resolve_or(s.min_width, in.basis_w, 0),
                                        resolve_or(s.max_width, in.basis_w, inf)));
  }

  Extent result;
  if (need == Need::width)
    result = {w, nan};
  else if (n.measure)
    result = layout_leaf(id, in, w, h, need);
  else
    result = layout_flex(id, in, w, h, need);

  if (need != Need::layout) {
    Tree::Node &m = nodes_[id];
    Tree::CacheEntry &e = m.cache[m.cache_next];
    e = {in.known_w, in.known_h,      in.basis_w,           in.basis_h, in.avail_w,
         in.avail_h, in.content_only, in.height_indefinite, result};
    // Slots are filled in turn, so once they are full the oldest answer is replaced first. The
    // count stops at the number of slots, which bounds the lookup above.
    m.cache_next = static_cast<std::uint8_t>((m.cache_next + 1) % Tree::cache_slots);
    m.cache_used = static_cast<std::uint8_t>(std::min<int>(m.cache_used + 1, Tree::cache_slots));
  }
  return result;
}

// Finds the narrowest and widest useful border-box widths from the content, recursing into
// children, and keeps them on the node for the run. The node's own width, minimum and maximum are
// left out, so callers must apply them.
void Engine::intrinsic_widths(NodeId id) {
  Tree::Node &n = nodes_[id];
  if (n.intrinsic_known)
    return;
  const Style &s = n.style;
  Sides pb = padding_border(s);
  float lo = 0, hi = 0;
  if (n.measure) {
    MeasureQuery q;
    q.available_height = AvailableSpace::max_content();
    q.available_width = AvailableSpace::min_content();
    lo = measure(n, q).width;
    q.available_width = AvailableSpace::max_content();
    hi = measure(n, q).width;
  } else {
    bool row = is_row(s.flex_direction);
    bool wrap = s.flex_wrap == FlexWrap::wrap;
    // A wrapping column with a height limit puts its lines side by side.
    float limit = nan;
    if (!row && wrap) {
      // Percentages resolve against NaN here and so set no limit. The smaller of height and
      // maximum height counts, less padding and border.
      limit = std::min(resolve_or(s.height, nan, inf), resolve_or(s.max_height, nan, inf));
      limit = std::isfinite(limit) ? std::max(0.f, limit - pb.vertical()) : nan;
    }
    float run = 0, line_hi = 0;
    std::size_t lines = 0, in_line = 0;
    std::size_t count = 0;
    for (NodeId c : children(id)) {
      const Style &cs = nodes_[c].style;
      if (cs.position == Position::absolute)
        continue;
      ++count;
      // Contributions: the item's own width if it is fixed, else its content, within its
      // min and max widths; percentages are cyclic here and count as auto.
      Sides cpb = padding_border(cs);
      float fixed = resolve(cs.width, nan);
      float cmin = 0, cmax = 0;
      if (known(fixed)) {
        cmin = cmax = fixed;
      } else {
        // Recursion happens only for items whose width is not fixed; a fixed one needs its content
        // just for the automatic minimum below.
        intrinsic_widths(c);
        cmin = nodes_[c].min_content_width;
        cmax = nodes_[c].max_content_width;
      }
      // In a row, a fixed flex basis floors what an item that cannot shrink contributes,
      // and on a single line caps what one that cannot grow does, as browsers do; the
      // item's automatic minimum still holds.
      float basis = resolve(cs.flex_basis, nan);
      // With a basis of 50, no growing, shrinking allowed, a single line and content from 80 to
      // 200, the cap brings both values to 50 and the automatic minimum lifts both to 80.
      if (row && known(basis)) {
        basis = std::max(basis, cpb.horizontal());
        if (cs.flex_grow <= 0 && !wrap) {
          cmin = std::min(cmin, basis);
          cmax = std::min(cmax, basis);
        }
        if (cs.flex_shrink <= 0) {
          cmin = std::max(cmin, basis);
          cmax = std::max(cmax, basis);
        }
        if (cs.min_width.is_auto() && !cs.is_scroll_container()) {
          intrinsic_widths(c);
          float floor = nodes_[c].min_content_width;
          // An item's automatic minimum is never more than its fixed width, even if its content is
          // wider.
          if (known(fixed))
            floor = std::min(floor, fixed);
          cmin = std::max(cmin, floor);
          cmax = std::max(cmax, floor);
        }
      }
      float lo_w = std::max(cpb.horizontal(), resolve_or(cs.min_width, nan, 0));
      float hi_w = resolve_or(cs.max_width, nan, inf);
      Sides m = margins(cs, nan);
      cmin = clamp(cmin, lo_w, hi_w) + m.horizontal();
      cmax = clamp(cmax, lo_w, hi_w) + m.horizontal();
      if (known(limit)) {
        Sizing q{nan, nan, nan, nan, AvailableSpace::max_content(), AvailableSpace::max_content()};
        float main = layout(c, q, Need::size).height + m.vertical();
        // With a limit of 100, a gap of 10 and three items 40 high, the run goes 40, 90, and the
        // third would make 140, so it starts a new line. The small slack keeps rounding errors
        // from breaking a line that fits.
        if (in_line > 0 && run + s.row_gap + main > limit + 0.001f) {
          hi += line_hi;
          ++lines;
          run = line_hi = 0;
          in_line = 0;
        }
        run += (in_line > 0 ? s.row_gap : 0) + main;
        ++in_line;
        lo = std::max(lo, cmin); // at its narrowest, one item per line
        line_hi = std::max(line_hi, cmax);
      } else if (!row) {
        lo = std::max(lo, cmin);
        hi = std::max(hi, cmax);
      } else {
        // A wrapping row can shrink to its widest item, while a single line needs all its items
        // side by side.
        lo = wrap ? std::max(lo, cmin) : lo + cmin;
        hi += cmax;
      }
    }
    // The last line is still open, so `lines` counts the closed ones, which equals the number of
    // gaps between lines.
    if (in_line > 0)
      hi += line_hi + s.column_gap * static_cast<float>(lines);
    if (row && count > 1) {
      float gaps = s.column_gap * static_cast<float>(count - 1);
      hi += gaps;
      if (!wrap)
        lo += gaps;
    }
  }
  n.min_content_width = lo + pb.horizontal();
  // Negative margins can make the sum smaller than the widest item of a wrapping row; the larger
  // value keeps the maximum from falling below the minimum.
  n.max_content_width = std::max(lo, hi) + pb.horizontal();
  n.intrinsic_known = true;
}

// Measures once at the final width if the height is open, and for a full layout once more with
// both sizes fixed to learn how far the content reaches.
Extent Engine::layout_leaf(NodeId id, const Sizing &in, float w, float h, Need need) {
  Tree::Node &n = nodes_[id];
  const Style &s = n.style;
  Sides pb = padding_border(s);
  if (!known(h)) {
    MeasureQuery q;
    q.known_width = std::max(0.f, w - pb.horizontal());
    q.available_width = AvailableSpace::definite(*q.known_width);
    q.available_height = shrink_by(in.avail_h, pb.vertical());
    float content = measure(n, q).height;
    h = content + pb.vertical();
    if (!in.content_only)
      h = clamp(h, resolve_or(s.min_height, in.basis_h, 0),
                resolve_or(s.max_height, in.basis_h, inf));
    h = std::max(pb.vertical(), h);
  }
  if (need == Need::layout) {
    // The box must be stored before absolute descendants are placed, because they are sized and
    // positioned against it.
    n.box.width = w;
    n.box.height = h;
    // A measured leaf's content may overflow its box; that is what it scrolls over.
    MeasureQuery q;
    q.known_width = std::max(0.f, w - pb.horizontal());
    q.known_height = std::max(0.f, h - pb.vertical());
    q.available_width = AvailableSpace::definite(*q.known_width);
    q.available_height = AvailableSpace::definite(*q.known_height);
    Extent c = measure(n, q);
    float pw = w - s.border.left - s.border.right, ph = h - s.border.top - s.border.bottom;
    // The scrollable extent is the padding box or the padded content, whichever is larger.
    n.content = {std::max(pw, c.width + s.padding.left + s.padding.right),
                 std::max(ph, c.height + s.padding.top + s.padding.bottom)};
    n.baseline = nan;
    if (n.measure_baseline) {
      float b = n.measure_baseline(n.measure_context, *q.known_width);
      // The leaf reports its baseline from the content box's top. With a border of 1, padding of 4
      // and an answer of 12, the stored value is 17; a non-finite answer leaves NaN, meaning no
      // baseline.
      if (std::isfinite(b))
        n.baseline = s.border.top + s.padding.top + std::clamp(b, 0.f, 1e7f);
    }
    if (s.position != Position::static_ || id == root_)
      place_absolute_descendants(id);
  }
  return {w, h};
}

// Gives the smallest main size of an item whose minimum is auto, computed on first use and kept in
// the item. With a set size of 100, content of 140 gives 100 and content of 60 gives 60. The
// maximum caps the content's part and padding plus border is the floor; a scroll container gets
// that floor alone.
float Engine::auto_min(std::size_t i, bool row, float inner_w, float pct_h,
                       AvailableSpace avail_cross) {
  // Measuring below may grow the item stack: keep no reference into it across calls.
  const FlexItem it = scratch_.items[i];
  if (known(it.auto_min))
    return it.auto_min;
  const Style &cs = nodes_[it.id].style;
  float v = it.pb_main;
  if (!cs.is_scroll_container()) {
    Sizing q;
    q.basis_w = inner_w;
    q.basis_h = pct_h;
    float cross = known(it.spec_cross) ? it.spec_cross : it.stretch_cross;
    // The content's own minimum, whatever the item's size says.
    float content;
    if (row) {
      intrinsic_widths(it.id);
      content = nodes_[it.id].min_content_width;
    } else {
      q.known_w = cross;
      q.known_h = nan;
      q.avail_w = avail_cross;
      q.avail_h = AvailableSpace::min_content();
      // Without this flag the column item's own height and limits would decide the result instead
      // of its content.
      q.content_only = true;
      content = layout(it.id, q, Need::size).height;
    }
    content = std::min(content, it.max_main);
    v = known(it.spec_main) ? std::min(it.spec_main, content) : content;
    v = std::max(v, it.pb_main);
  }
  scratch_.items[i].auto_min = v;
  return v;
}

// Needs the final boxes and content extents of all children, absolute ones included, so it runs
// last in a container's full layout. What sticks out to the left or above is not counted.
void Engine::finish_content_size(NodeId id) {
  Tree::Node &n = nodes_[id];
  const Style &s = n.style;
  // In the padding box: children's margin boxes plus the end padding, and what visible
  // descendants spill past their own boxes.
  float pw = n.box.width - s.border.left - s.border.right;
  float ph = n.box.height - s.border.top - s.border.bottom;
  float right = pw, bottom = ph;
  for (NodeId c : children(id)) {
    const Tree::Node &cn = nodes_[c];
    const Style &cs = cn.style;
    float x = cn.box.x - s.border.left, y = cn.box.y - s.border.top;
    float spill_w = cn.box.width, spill_h = cn.box.height;
    // A child's content extent starts at its padding box, so its border is added to measure from
    // the border box as `x` does.
    if (cs.overflow_x == Overflow::visible)
      spill_w = std::max(spill_w, cn.content.width + cs.border.left);
    if (cs.overflow_y == Overflow::visible)
      spill_h = std::max(spill_h, cn.content.height + cs.border.top);
    right = std::max(right, x + spill_w);
    bottom = std::max(bottom, y + spill_h);
    // Absolute children count with their boxes alone; their margins and the container's end
    // padding add nothing.
    if (cs.position != Position::absolute) {
      Sides m = margins(cs, pw - s.padding.left - s.padding.right);
      right = std::max(right, x + cn.box.width + m.right + s.padding.right);
      bottom = std::max(bottom, y + cn.box.height + m.bottom + s.padding.bottom);
    }
  }
  n.content = {right, bottom};
}

} // namespace gui::layout
