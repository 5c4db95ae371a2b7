#include "gui/layout/engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gui::layout {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

bool known(float v) { return !std::isnan(v); }

// px as given, percent of `basis` (NaN when the basis is indefinite), NaN for auto.
float resolve(Length l, float basis) {
  switch (l.unit) {
  case Length::Unit::px:
    return l.value;
  case Length::Unit::percent:
    return known(basis) ? l.value * basis / 100.f : nan;
  case Length::Unit::auto_:
    break;
  }
  return nan;
}

float resolve_or(Length l, float basis, float fallback) {
  float v = resolve(l, basis);
  return known(v) ? v : fallback;
}

// CSS clamping: the minimum wins over the maximum.
float clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

float fit(AvailableSpace a, float min_content, float max_content) {
  switch (a.kind) {
  case AvailableSpace::Kind::min_content:
    return min_content;
  case AvailableSpace::Kind::max_content:
    return max_content;
  case AvailableSpace::Kind::definite:
    break;
  }
  return std::min(max_content, std::max(min_content, a.value));
}

AvailableSpace shrink_by(AvailableSpace a, float amount) {
  if (a.is_definite())
    a.value = std::max(0.f, a.value - amount);
  return a;
}

bool is_row(FlexDirection d) { return d == FlexDirection::row || d == FlexDirection::row_reverse; }
bool is_reverse(FlexDirection d) {
  return d == FlexDirection::row_reverse || d == FlexDirection::column_reverse;
}

bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool same(AvailableSpace a, AvailableSpace b) {
  return a.kind == b.kind && (!a.is_definite() || a.value == b.value);
}

struct Sides {
  float top, right, bottom, left;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

Sides padding_border(const Style &s) {
  return {s.padding.top + s.border.top, s.padding.right + s.border.right,
          s.padding.bottom + s.border.bottom, s.padding.left + s.border.left};
}

// Margins resolve against the containing block's width on both axes; auto is 0 here.
Sides margins(const Style &s, float basis_w) {
  float b = known(basis_w) ? basis_w : 0.f;
  return {resolve_or(s.margin.top, b, 0), resolve_or(s.margin.right, b, 0),
          resolve_or(s.margin.bottom, b, 0), resolve_or(s.margin.left, b, 0)};
}

// Offset of the first item and the extra space between items for a distribution of
// `free` px over `count` items. Negative free space falls back as browsers do.
struct Spread {
  float start, between;
};

Spread justify(JustifyContent j, float free, std::size_t count) {
  auto n = static_cast<float>(count);
  switch (j) {
  case JustifyContent::flex_start:
    return {0, 0};
  case JustifyContent::flex_end:
    return {free, 0};
  case JustifyContent::center:
    return {free / 2, 0};
  case JustifyContent::space_between:
    if (free > 0 && count > 1)
      return {0, free / (n - 1)};
    return {0, 0};
  case JustifyContent::space_around:
    if (free > 0 && count > 0)
      return {free / (2 * n), free / n};
    return {0, 0}; // overflowing: the start, not centred
  case JustifyContent::space_evenly:
    if (free > 0 && count > 0)
      return {free / (n + 1), free / (n + 1)};
    return {0, 0};
  }
  return {0, 0};
}

JustifyContent as_justify(AlignContent a) {
  switch (a) {
  case AlignContent::flex_end:
    return JustifyContent::flex_end;
  case AlignContent::center:
    return JustifyContent::center;
  case AlignContent::space_between:
    return JustifyContent::space_between;
  case AlignContent::space_around:
    return JustifyContent::space_around;
  case AlignContent::space_evenly:
    return JustifyContent::space_evenly;
  case AlignContent::flex_start:
  case AlignContent::stretch:
    break;
  }
  return JustifyContent::flex_start;
}

AlignSelf used_align(const Style &item, const Style &container) {
  if (item.align_self != AlignSelf::auto_)
    return item.align_self;
  switch (container.align_items) {
  case AlignItems::flex_start:
    return AlignSelf::flex_start;
  case AlignItems::flex_end:
    return AlignSelf::flex_end;
  case AlignItems::center:
    return AlignSelf::center;
  case AlignItems::stretch:
    break;
  }
  return AlignSelf::stretch;
}

// Where an item of `size` sits in `room` for a start/end/center alignment.
float align_offset(AlignSelf a, float room, float size) {
  switch (a) {
  case AlignSelf::flex_end:
    return room - size;
  case AlignSelf::center:
    return (room - size) / 2;
  case AlignSelf::auto_:
  case AlignSelf::flex_start:
  case AlignSelf::stretch:
    break;
  }
  return 0;
}

} // namespace

// A leaf's answer, kept to sizes the layout can use.
Extent Engine::measure(const Tree::Node &n, const MeasureQuery &q) {
  Extent e = n.measure(n.measure_context, q);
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
    n.cache_used = 0;
    n.cache_next = 0;
    n.intrinsic_known = false;
    for (NodeId c : children(static_cast<NodeId>(&n - nodes_.data())))
      stack.push_back(c);
  }
  scratch_.items.clear();
  scratch_.lines.clear();
  root_ = root;

  // The root is sized like a block: its own size, else the available size, else its content.
  const Style &s = nodes_[root].style;
  float aw = std::isfinite(available.width) ? available.width : nan;
  float ah = std::isfinite(available.height) ? available.height : nan;
  Sides pb = padding_border(s);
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
  r.box = {0, 0, size.width, size.height};
  r.root_x = r.root_y = 0;
  stack.assign(1, root);
  while (!stack.empty()) {
    NodeId id = stack.back();
    stack.pop_back();
    const Tree::Node &p = nodes_[id];
    for (NodeId c : children(id)) {
      Tree::Node &n = nodes_[c];
      n.root_x = p.root_x + n.box.x;
      n.root_y = p.root_y + n.box.y;
      stack.push_back(c);
    }
  }
}

Extent Engine::layout(NodeId id, const Sizing &in, Need need) {
  Tree::Node &n = nodes_[id];
  const Style &s = n.style;
  Sides pb = padding_border(s);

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
    if (known(w) && (known(h) || need == Need::width))
      return {w, h};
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
    m.cache_next = static_cast<std::uint8_t>((m.cache_next + 1) % Tree::cache_slots);
    m.cache_used = static_cast<std::uint8_t>(std::min<int>(m.cache_used + 1, Tree::cache_slots));
  }
  return result;
}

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
        intrinsic_widths(c);
        cmin = nodes_[c].min_content_width;
        cmax = nodes_[c].max_content_width;
      }
      // In a row, a fixed flex basis floors what an item that cannot shrink contributes,
      // and on a single line caps what one that cannot grow does, as browsers do; the
      // item's automatic minimum still holds.
      float basis = resolve(cs.flex_basis, nan);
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
        lo = wrap ? std::max(lo, cmin) : lo + cmin;
        hi += cmax;
      }
    }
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
  n.max_content_width = std::max(lo, hi) + pb.horizontal();
  n.intrinsic_known = true;
}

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
    n.content = {std::max(pw, c.width + s.padding.left + s.padding.right),
                 std::max(ph, c.height + s.padding.top + s.padding.bottom)};
    if (s.position != Position::static_ || id == root_)
      place_absolute_descendants(id);
  }
  return {w, h};
}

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

Extent Engine::layout_flex(NodeId id, const Sizing &in, float w, float h, Need need) {
  const Style &s = nodes_[id].style;
  const bool row = is_row(s.flex_direction);
  const bool reverse = is_reverse(s.flex_direction);
  const bool wrap = s.flex_wrap == FlexWrap::wrap;
  const Sides pb = padding_border(s);
  const float main_gap = row ? s.column_gap : s.row_gap;
  const float cross_gap = row ? s.row_gap : s.column_gap;

  const float min_h = in.content_only ? 0 : resolve_or(s.min_height, in.basis_h, 0);
  const float max_h = in.content_only ? inf : resolve_or(s.max_height, in.basis_h, inf);
  const float inner_w = std::max(0.f, w - pb.horizontal());
  float inner_h = known(h) ? std::max(0.f, h - pb.vertical()) : nan;
  // What percentages of items resolve against: only a definite height counts.
  const float pct_h = in.height_indefinite ? nan : inner_h;

  // Room for items along each axis, for the content box.
  const AvailableSpace avail_w = AvailableSpace::definite(inner_w);
  const AvailableSpace avail_h =
      known(inner_h) ? AvailableSpace::definite(inner_h) : shrink_by(in.avail_h, pb.vertical());
  const AvailableSpace avail_main = row ? avail_w : avail_h;
  const AvailableSpace avail_cross = row ? avail_h : avail_w;
  float inner_main = row ? inner_w : inner_h;
  float inner_cross = row ? inner_h : inner_w;
  const float pct_main = row ? inner_w : pct_h;
  const float pct_cross = row ? pct_h : inner_w;

  auto &items = scratch_.items;
  auto &lines = scratch_.lines;
  const std::size_t first = items.size();
  const std::size_t first_line = lines.size();

  // Flex base and hypothetical main sizes.
  for (NodeId c : children(id)) {
    const Style &cs = nodes_[c].style;
    if (cs.position == Position::absolute)
      continue;
    FlexItem it{};
    it.id = c;
    Sides m = margins(cs, inner_w);
    Length ms = row ? (reverse ? cs.margin.right : cs.margin.left)
                    : (reverse ? cs.margin.bottom : cs.margin.top);
    Length me = row ? (reverse ? cs.margin.left : cs.margin.right)
                    : (reverse ? cs.margin.top : cs.margin.bottom);
    Length xs = row ? cs.margin.top : cs.margin.left;
    Length xe = row ? cs.margin.bottom : cs.margin.right;
    it.m_main_s = row ? (reverse ? m.right : m.left) : (reverse ? m.bottom : m.top);
    it.m_main_e = row ? (reverse ? m.left : m.right) : (reverse ? m.top : m.bottom);
    it.m_cross_s = row ? m.top : m.left;
    it.m_cross_e = row ? m.bottom : m.right;
    it.auto_main_s = ms.is_auto();
    it.auto_main_e = me.is_auto();
    it.auto_cross_s = xs.is_auto();
    it.auto_cross_e = xe.is_auto();
    Sides cpb = padding_border(cs);
    it.pb_main = row ? cpb.horizontal() : cpb.vertical();
    it.pb_cross = row ? cpb.vertical() : cpb.horizontal();
    Length main_len = row ? cs.width : cs.height, cross_len = row ? cs.height : cs.width;
    Length min_main = row ? cs.min_width : cs.min_height;
    Length max_main = row ? cs.max_width : cs.max_height;
    Length min_cross = row ? cs.min_height : cs.min_width;
    Length max_cross = row ? cs.max_height : cs.max_width;
    it.min_main = min_main.is_auto() ? nan : resolve_or(min_main, pct_main, 0);
    it.max_main = resolve_or(max_main, pct_main, inf);
    it.min_cross = std::max(it.pb_cross, resolve_or(min_cross, pct_cross, 0));
    it.max_cross = resolve_or(max_cross, pct_cross, inf);
    it.spec_main = resolve(main_len, pct_main);
    it.spec_cross = resolve(cross_len, pct_cross);
    if (known(it.spec_main))
      it.spec_main = std::max(it.pb_main, it.spec_main);
    if (known(it.spec_cross))
      it.spec_cross = std::max(it.min_cross, std::min(it.spec_cross, it.max_cross));
    it.align = used_align(cs, s);
    it.stretch = it.align == AlignSelf::stretch && cross_len.is_auto() && !it.auto_cross_s &&
                 !it.auto_cross_e;
    it.stretch_cross = nan;
    if (it.stretch && !wrap && known(inner_cross))
      it.stretch_cross =
          clamp(inner_cross - it.m_cross_s - it.m_cross_e, it.min_cross, it.max_cross);
    it.auto_min = nan;

    float base = resolve(cs.flex_basis, pct_main);
    it.definite_basis = known(base);
    bool content_base = false;
    // A percentage basis of an indefinite container means the content, not the size.
    if (!known(base) && cs.flex_basis.unit != Length::Unit::percent)
      base = it.spec_main;
    if (!known(base)) {
      // The content's size, before the item's own min and max apply.
      content_base = true;
      AvailableSpace constraint = avail_main.kind == AvailableSpace::Kind::min_content
                                      ? avail_main
                                      : AvailableSpace::max_content();
      float cross = known(it.spec_cross) ? it.spec_cross : it.stretch_cross;
      if (row) {
        intrinsic_widths(c);
        const Tree::Node &cn = nodes_[c];
        base = constraint.kind == AvailableSpace::Kind::min_content ? cn.min_content_width
                                                                    : cn.max_content_width;
      } else {
        Sizing q;
        q.basis_w = inner_w;
        q.basis_h = pct_h;
        q.content_only = true;
        q.known_w = cross;
        q.known_h = nan;
        q.avail_w = shrink_by(avail_cross, it.m_cross_s + it.m_cross_e);
        q.avail_h = constraint;
        base = layout(c, q, Need::size).height;
      }
    }
    it.base = std::max(base, it.pb_main);
    items.push_back(it);
    std::size_t i = items.size() - 1;
    float lo = it.pb_main;
    if (known(it.min_main))
      lo = std::max(lo, it.min_main);
    else if (!content_base && (!known(it.spec_main) || it.base < it.spec_main))
      lo = std::max(lo, auto_min(i, row, inner_w, pct_h, avail_cross));
    FlexItem &f = items[i];
    f.hyp_main = clamp(f.base, lo, f.max_main);
  }
  const std::size_t last = items.size();
  const std::size_t count = last - first;

  auto outer_hyp = [&](const FlexItem &it) { return it.hyp_main + it.m_main_s + it.m_main_e; };

  // The main size of a container that is not given one: its items, within min and max.
  if (!known(inner_main)) {
    // Only columns get here: widths are always settled first.
    float limit = max_h - pb.vertical();
    float longest = 0, run = 0;
    std::size_t in_line = 0;
    for (std::size_t i = first; i < last; ++i) {
      float o = outer_hyp(items[i]);
      if (wrap && in_line > 0 && run + main_gap + o > limit + 0.001f) {
        longest = std::max(longest, run);
        run = o;
        in_line = 1;
      } else {
        run += (in_line > 0 ? main_gap : 0) + o;
        ++in_line;
      }
    }
    longest = std::max(longest, run);
    inner_main = std::max(0.f, clamp(longest + pb.vertical(), min_h, max_h) - pb.vertical());
    inner_h = inner_main;
  }

  // Lines.
  {
    FlexLine line{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first), 0, 0};
    float run = 0;
    for (std::size_t i = first; i < last; ++i) {
      float o = outer_hyp(items[i]);
      bool empty = line.end == line.begin;
      if (wrap && !empty && run + main_gap + o > inner_main + 0.001f) {
        lines.push_back(line);
        line.begin = line.end;
        run = 0;
        empty = true;
      }
      run += (empty ? 0 : main_gap) + o;
      line.end = static_cast<std::uint32_t>(i + 1);
    }
    if (line.end > line.begin || count == 0)
      lines.push_back(line);
  }
  const std::size_t last_line = lines.size();

  // Resolve flexible lengths, line by line.
  for (std::size_t l = first_line; l < last_line; ++l) {
    const std::size_t b = lines[l].begin, e = lines[l].end;
    float gaps = e > b ? main_gap * static_cast<float>(e - b - 1) : 0;
    float used = gaps;
    for (std::size_t i = b; i < e; ++i)
      used += outer_hyp(items[i]);
    const bool grow = used < inner_main;
    for (std::size_t i = b; i < e; ++i) {
      FlexItem &it = items[i];
      const Style &cs = nodes_[it.id].style;
      float factor = grow ? cs.flex_grow : cs.flex_shrink;
      it.target = it.base;
      it.frozen =
          factor <= 0 || (grow && it.base > it.hyp_main) || (!grow && it.base < it.hyp_main);
      if (it.frozen)
        it.target = it.hyp_main;
    }
    auto free_space = [&] {
      float f = inner_main - gaps;
      for (std::size_t i = b; i < e; ++i) {
        const FlexItem &it = items[i];
        f -= (it.frozen ? it.target : it.base) + it.m_main_s + it.m_main_e;
      }
      return f;
    };
    const float initial_free = free_space();
    for (;;) {
      bool any = false;
      float factors = 0, scaled = 0;
      for (std::size_t i = b; i < e; ++i) {
        const FlexItem &it = items[i];
        if (it.frozen)
          continue;
        any = true;
        const Style &cs = nodes_[it.id].style;
        factors += grow ? cs.flex_grow : cs.flex_shrink;
        scaled += cs.flex_shrink * (it.base - it.pb_main);
      }
      if (!any)
        break;
      float remaining = free_space();
      if (factors < 1 && std::abs(initial_free * factors) < std::abs(remaining))
        remaining = initial_free * factors;
      for (std::size_t i = b; i < e; ++i) {
        FlexItem &it = items[i];
        if (it.frozen)
          continue;
        const Style &cs = nodes_[it.id].style;
        if (grow)
          it.target = it.base + (factors > 0 ? remaining * cs.flex_grow / factors : 0);
        else if (scaled > 0)
          it.target = it.base + remaining * cs.flex_shrink * (it.base - it.pb_main) / scaled;
        else
          it.target = it.base;
      }
      float total = 0;
      for (std::size_t i = b; i < e; ++i) {
        if (items[i].frozen)
          continue;
        float lo = items[i].pb_main;
        if (known(items[i].min_main))
          lo = std::max(lo, items[i].min_main);
        else if (items[i].target < items[i].hyp_main)
          lo = std::max(lo, auto_min(i, row, inner_w, pct_h, avail_cross));
        FlexItem &it = items[i];
        float clamped = clamp(it.target, lo, it.max_main);
        it.violation = clamped - it.target;
        it.target = clamped;
        total += it.violation;
      }
      for (std::size_t i = b; i < e; ++i) {
        FlexItem &it = items[i];
        if (it.frozen)
          continue;
        // Anything but a clear sign (zero, or NaN from odd input) ends the loop.
        bool sign = total > 0 || total < 0;
        if (!sign || (total > 0 && it.violation > 0) || (total < 0 && it.violation < 0))
          it.frozen = true;
      }
    }
  }

  // Hypothetical cross sizes, then line cross sizes.
  for (std::size_t i = first; i < last; ++i) {
    FlexItem &it = items[i];
    if (known(it.spec_cross)) {
      it.cross = it.spec_cross;
      continue;
    }
    if (known(it.stretch_cross)) {
      it.cross = it.stretch_cross;
      continue;
    }
    Sizing q;
    q.basis_w = inner_w;
    q.basis_h = pct_h;
    q.height_indefinite = !row && !known(pct_main) && !known(it.spec_main) && !it.definite_basis;
    float cross;
    if (row) {
      q.known_w = it.target;
      q.known_h = nan;
      q.avail_w = AvailableSpace::definite(it.target);
      q.avail_h = shrink_by(avail_h, it.m_cross_s + it.m_cross_e);
      cross = layout(it.id, q, Need::size).height;
    } else {
      q.known_w = nan;
      q.known_h = it.target;
      q.avail_w = shrink_by(avail_w, it.m_cross_s + it.m_cross_e);
      q.avail_h = AvailableSpace::definite(it.target);
      cross = layout(it.id, q, Need::width).width;
    }
    FlexItem &f = items[i];
    f.cross = clamp(cross, f.min_cross, f.max_cross);
  }
  const float min_cross_c =
      row ? min_h - pb.vertical() : resolve_or(s.min_width, in.basis_w, 0) - pb.horizontal();
  const float max_cross_c =
      row ? max_h - pb.vertical() : resolve_or(s.max_width, in.basis_w, inf) - pb.horizontal();
  float lines_cross = 0;
  for (std::size_t l = first_line; l < last_line; ++l) {
    FlexLine &line = lines[l];
    if (!wrap && known(inner_cross)) {
      line.cross = inner_cross;
    } else {
      line.cross = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const FlexItem &it = items[i];
        line.cross = std::max(line.cross, it.cross + it.m_cross_s + it.m_cross_e);
      }
      if (!wrap)
        line.cross = std::max(0.f, clamp(line.cross, min_cross_c, max_cross_c));
    }
    lines_cross += line.cross;
  }
  const std::size_t line_count = last_line - first_line;
  if (line_count > 1)
    lines_cross += cross_gap * static_cast<float>(line_count - 1);
  if (!known(inner_cross)) {
    inner_cross = std::max(0.f, clamp(lines_cross, min_cross_c, max_cross_c));
    if (row)
      inner_h = inner_cross;
  }

  // Lines across the cross axis.
  {
    float free = inner_cross - lines_cross;
    Spread sp{0, 0};
    if (wrap) {
      if (s.align_content == AlignContent::stretch && free > 0) {
        float extra = free / static_cast<float>(line_count);
        for (std::size_t l = first_line; l < last_line; ++l)
          lines[l].cross += extra;
      } else {
        sp = justify(as_justify(s.align_content), free, line_count);
      }
    }
    float pos = sp.start;
    for (std::size_t l = first_line; l < last_line; ++l) {
      lines[l].offset = pos;
      pos += lines[l].cross + cross_gap + sp.between;
    }
  }

  // Final cross sizes, then positions on both axes.
  for (std::size_t l = first_line; l < last_line; ++l) {
    const FlexLine line = lines[l];
    float used =
        line.end > line.begin ? main_gap * static_cast<float>(line.end - line.begin - 1) : 0;
    int autos = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem &it = items[i];
      used += it.target + it.m_main_s + it.m_main_e;
      autos += int(it.auto_main_s) + int(it.auto_main_e);
      if (it.stretch)
        it.cross = clamp(line.cross - it.m_cross_s - it.m_cross_e, it.min_cross, it.max_cross);
    }
    float free = inner_main - used;
    float auto_margin = 0;
    Spread sp{0, 0};
    // Auto margins take positive free space; with none left, justify-content applies.
    if (autos > 0 && free > 0)
      auto_margin = free / static_cast<float>(autos);
    else
      sp = justify(s.justify_content, free, line.end - line.begin);
    // Overflowing, the spacing values fall back to the start of the box, which in a
    // reversed row or column is the flow's end.
    if (reverse && free < 0 &&
        (s.justify_content == JustifyContent::space_around ||
         s.justify_content == JustifyContent::space_evenly))
      sp.start = free;
    float pos = sp.start;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem &it = items[i];
      pos += it.m_main_s + (it.auto_main_s ? auto_margin : 0);
      it.pos_main = reverse ? inner_main - pos - it.target : pos;
      pos += it.target + it.m_main_e + (it.auto_main_e ? auto_margin : 0) + main_gap + sp.between;

      float outer = it.cross + it.m_cross_s + it.m_cross_e;
      float room = line.cross - outer;
      float off;
      if (it.auto_cross_s || it.auto_cross_e) {
        float r = std::max(0.f, room);
        if (it.auto_cross_s && it.auto_cross_e)
          off = r / 2;
        else if (it.auto_cross_s)
          off = room > 0 ? room : 0;
        else
          off = 0;
      } else {
        off = align_offset(it.align, room, 0);
      }
      it.pos_cross = line.offset + it.m_cross_s + off;
    }
  }

  float out_w = w;
  float out_h = known(h) ? h : std::max(pb.vertical(), inner_h + pb.vertical());
  if (!known(h))
    out_h = std::max(pb.vertical(), clamp(out_h, min_h, max_h));

  if (need == Need::layout) {
    Tree::Node &self = nodes_[id];
    self.box.width = out_w;
    self.box.height = out_h;
    for (std::size_t i = first; i < last; ++i) {
      FlexItem it = items[i];
      Sizing q;
      q.basis_w = inner_w;
      q.basis_h = pct_h;
      // Stretched and flexed sizes count as definite, and so does the flexed size of an
      // item with a definite basis, as in a browser.
      q.height_indefinite = row ? !known(it.spec_cross) && !it.stretch
                                : !known(pct_main) && !known(it.spec_main) && !it.definite_basis;
      q.known_w = row ? it.target : it.cross;
      q.known_h = row ? it.cross : it.target;
      q.avail_w = AvailableSpace::definite(q.known_w);
      q.avail_h = AvailableSpace::definite(q.known_h);
      Extent size = layout(it.id, q, Need::layout);
      Tree::Node &cn = nodes_[it.id];
      const Style &cs = cn.style;
      float x = pb.left + (row ? it.pos_main : it.pos_cross);
      float y = pb.top + (row ? it.pos_cross : it.pos_main);
      if (cs.position == Position::relative) {
        float l = resolve(cs.inset.left, inner_w), r = resolve(cs.inset.right, inner_w);
        float t = resolve(cs.inset.top, pct_h), bo = resolve(cs.inset.bottom, pct_h);
        x += known(l) ? l : (known(r) ? -r : 0);
        y += known(t) ? t : (known(bo) ? -bo : 0);
      }
      cn.box = {x, y, size.width, size.height};
    }
    if (s.position != Position::static_ || id == root_)
      place_absolute_descendants(id);
    finish_content_size(id);
  }

  items.resize(first);
  lines.resize(first_line);
  return {out_w, out_h};
}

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
    if (cs.overflow_x == Overflow::visible)
      spill_w = std::max(spill_w, cn.content.width + cs.border.left);
    if (cs.overflow_y == Overflow::visible)
      spill_h = std::max(spill_h, cn.content.height + cs.border.top);
    right = std::max(right, x + spill_w);
    bottom = std::max(bottom, y + spill_h);
    if (cs.position != Position::absolute) {
      Sides m = margins(cs, pw - s.padding.left - s.padding.right);
      right = std::max(right, x + cn.box.width + m.right + s.padding.right);
      bottom = std::max(bottom, y + cn.box.height + m.bottom + s.padding.bottom);
    }
  }
  n.content = {right, bottom};
}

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
