/*
 * Works out the size of a flex container and, for a full layout, the boxes of its items. The steps
 * run in a fixed order over one shared record: base sizes, the container's main size, lines,
 * flexed lengths, cross sizes, line offsets and item positions. Items and lines sit on stacks
 * shared with nested containers, which push above their parent's range and pop it before they
 * return. Measuring an item can therefore move the whole stack, so element references are taken
 * again after such a call.
 */
#include "gui/layout/engine.h"
#include "gui/layout/layout_math.h"

#include <algorithm>
#include <cmath>

namespace gui::layout {

namespace {

// Auto margins are stored as 0, so they take no room when lines are broken or lengths flexed.
float outer_hyp(const FlexItem &it) { return it.hyp_main + it.m_main_s + it.m_main_e; }

} // namespace

// Each step reads what the earlier ones settled, so their order matters. Boxes are written for the
// items only in a full layout; otherwise the result is just the size. The stacks are back at their
// entry length on return, which the enclosing container relies on.
Extent Engine::layout_flex(NodeId id, const Sizing &in, float w, float h, Need need) {
  const Style &s = nodes_[id].style;
  const bool row = is_row(s.flex_direction);
  const Sides pb = padding_border(s);
  const float inner_w = std::max(0.f, w - pb.horizontal());
  const float inner_h = known(h) ? std::max(0.f, h - pb.vertical()) : nan;
  // What percentages of items resolve against: only a definite height counts.
  const float pct_h = in.height_indefinite ? nan : inner_h;
  // Room for items along each axis, for the content box.
  const AvailableSpace avail_w = AvailableSpace::definite(inner_w);
  const AvailableSpace avail_h =
      known(inner_h) ? AvailableSpace::definite(inner_h) : shrink_by(in.avail_h, pb.vertical());
  FlexRun fx{
      .s = s,
      .in = in,
      .row = row,
      .reverse = is_reverse(s.flex_direction),
      .wrap = s.flex_wrap == FlexWrap::wrap,
      .pb = pb,
      .main_gap = row ? s.column_gap : s.row_gap,
      .cross_gap = row ? s.row_gap : s.column_gap,
      .min_h = in.content_only ? 0 : resolve_or(s.min_height, in.basis_h, 0),
      .max_h = in.content_only ? inf : resolve_or(s.max_height, in.basis_h, inf),
      .inner_w = inner_w,
      .inner_h = inner_h,
      .pct_h = pct_h,
      .avail_w = avail_w,
      .avail_h = avail_h,
      .avail_main = row ? avail_w : avail_h,
      .avail_cross = row ? avail_h : avail_w,
      .inner_main = row ? inner_w : inner_h,
      .inner_cross = row ? inner_h : inner_w,
      .pct_main = row ? inner_w : pct_h,
      .pct_cross = row ? pct_h : inner_w,
      .first = scratch_.items.size(),
      .first_line = scratch_.lines.size(),
  };
  flex_items(fx, id);
  fx.last = scratch_.items.size();
  fx.count = fx.last - fx.first;
  // Line breaking and flexing both compare against the main size, so an open one must be settled
  // from the base sizes first.
  if (!known(fx.inner_main))
    flex_container_main(fx);
  flex_lines(fx);
  fx.last_line = scratch_.lines.size();
  for (std::size_t l = fx.first_line; l < fx.last_line; ++l)
    flex_resolve_lengths(fx, l);
  // Comes after flexing because a row item's height depends on its final width, as with wrapped
  // text.
  flex_cross_sizes(fx);
  flex_align_lines(fx);
  flex_positions(fx);

  const float out_w = w;
  // An open height has been filled into inner_h by now, by the main size step for a column or the
  // cross size step for a row.
  float out_h = known(h) ? h : std::max(fx.pb.vertical(), fx.inner_h + fx.pb.vertical());
  if (!known(h))
    out_h = std::max(fx.pb.vertical(), clamp(out_h, fx.min_h, fx.max_h));

  if (need == Need::layout) {
    Tree::Node &self = nodes_[id];
    self.box.width = out_w;
    self.box.height = out_h;
    for (std::size_t i = fx.first; i < fx.last; ++i) {
      // A copy, because the nested layout below may move the item stack.
      FlexItem it = scratch_.items[i];
      Sizing q;
      q.basis_w = fx.inner_w;
      q.basis_h = fx.pct_h;
      // Stretched and flexed sizes count as definite, and so does the flexed size of an
      // item with a definite basis, as in a browser.
      q.height_indefinite = fx.row
                                ? !known(it.spec_cross) && !it.stretch
                                : !known(fx.pct_main) && !known(it.spec_main) && !it.definite_basis;
      // Both sizes are passed as fixed, so the item takes them as they are and does not apply its
      // own limits again.
      q.known_w = fx.row ? it.target : it.cross;
      q.known_h = fx.row ? it.cross : it.target;
      q.avail_w = AvailableSpace::definite(q.known_w);
      q.avail_h = AvailableSpace::definite(q.known_h);
      Extent size = layout(it.id, q, Need::layout);
      Tree::Node &cn = nodes_[it.id];
      const Style &cs = cn.style;
      // Item positions are relative to the content box, while boxes are kept relative to the
      // container's border box; padding and border make up the difference.
      float x = fx.pb.left + (fx.row ? it.pos_main : it.pos_cross);
      float y = fx.pb.top + (fx.row ? it.pos_cross : it.pos_main);
      // The shift happens after all positions are settled, so neighbours do not move. Left wins
      // over right and top over bottom: a right inset of 10 alone moves the box by -10. A
      // percentage top against an open height stays unknown and has no effect.
      if (cs.position == Position::relative) {
        float l = resolve(cs.inset.left, fx.inner_w), r = resolve(cs.inset.right, fx.inner_w);
        float t = resolve(cs.inset.top, fx.pct_h), bo = resolve(cs.inset.bottom, fx.pct_h);
        x += known(l) ? l : (known(r) ? -r : 0);
        y += known(t) ? t : (known(bo) ? -bo : 0);
      }
      cn.box = {x, y, size.width, size.height};
    }
    // The order counts: the baseline reads the item boxes, absolute placement reads them and this
    // node's own box, and the content size reads the boxes of absolute children too.
    flex_baseline(fx, id);
    if (fx.s.position != Position::static_ || id == root_)
      place_absolute_descendants(id);
    finish_content_size(id);
  }

  // Drops this container's items and lines but keeps the memory for the next one.
  scratch_.items.resize(fx.first);
  scratch_.lines.resize(fx.first_line);
  return {out_w, out_h};
}

// Flex base and hypothetical main sizes.
void Engine::flex_items(FlexRun &fx, NodeId id) {
  // Each item is built in a local and pushed only once its base size is known, because measuring
  // it may push and pop items of nested containers on the same stack. That keeps this container's
  // items in one unbroken range.
  auto &items = scratch_.items;
  for (NodeId c : children(id)) {
    const Style &cs = nodes_[c].style;
    // Absolute children take no part in the flow; they are placed after the items have their
    // boxes.
    if (cs.position == Position::absolute)
      continue;
    FlexItem it{};
    it.id = c;
    // Percentages on all four sides resolve against the content width, vertical margins included.
    Sides m = margins(cs, fx.inner_w);
    // Start and end follow the flow. In a reversed row with a left margin of 5 and a right one of
    // 8, the start margin is 8 and the end margin is 5.
    Length ms = fx.row ? (fx.reverse ? cs.margin.right : cs.margin.left)
                       : (fx.reverse ? cs.margin.bottom : cs.margin.top);
    Length me = fx.row ? (fx.reverse ? cs.margin.left : cs.margin.right)
                       : (fx.reverse ? cs.margin.top : cs.margin.bottom);
    Length xs = fx.row ? cs.margin.top : cs.margin.left;
    Length xe = fx.row ? cs.margin.bottom : cs.margin.right;
    it.m_main_s = fx.row ? (fx.reverse ? m.right : m.left) : (fx.reverse ? m.bottom : m.top);
    it.m_main_e = fx.row ? (fx.reverse ? m.left : m.right) : (fx.reverse ? m.top : m.bottom);
    it.m_cross_s = fx.row ? m.top : m.left;
    it.m_cross_e = fx.row ? m.bottom : m.right;
    // An auto margin and a zero one have the same number, so the flags are what lets the
    // positioning step tell them apart.
    it.auto_main_s = ms.is_auto();
    it.auto_main_e = me.is_auto();
    it.auto_cross_s = xs.is_auto();
    it.auto_cross_e = xe.is_auto();
    Sides cpb = padding_border(cs);
    it.pb_main = fx.row ? cpb.horizontal() : cpb.vertical();
    it.pb_cross = fx.row ? cpb.vertical() : cpb.horizontal();
    Length main_len = fx.row ? cs.width : cs.height, cross_len = fx.row ? cs.height : cs.width;
    Length min_main = fx.row ? cs.min_width : cs.min_height;
    Length max_main = fx.row ? cs.max_width : cs.max_height;
    Length min_cross = fx.row ? cs.min_height : cs.min_width;
    Length max_cross = fx.row ? cs.max_height : cs.max_width;
    // NaN marks an automatic minimum, which is measured only if a step needs it. A percentage that
    // cannot be resolved counts as 0 instead.
    it.min_main = min_main.is_auto() ? nan : resolve_or(min_main, fx.pct_main, 0);
    it.max_main = resolve_or(max_main, fx.pct_main, inf);
    it.min_cross = std::max(it.pb_cross, resolve_or(min_cross, fx.pct_cross, 0));
    it.max_cross = resolve_or(max_cross, fx.pct_cross, inf);
    it.spec_main = resolve(main_len, fx.pct_main);
    it.spec_cross = resolve(cross_len, fx.pct_cross);
    // Only the padding floor is applied here; the main minimum and maximum must wait for the
    // hypothetical size. The cross size below gets its limits at once.
    if (known(it.spec_main))
      it.spec_main = std::max(it.pb_main, it.spec_main);
    if (known(it.spec_cross))
      it.spec_cross = std::max(it.min_cross, std::min(it.spec_cross, it.max_cross));
    it.align = used_align(cs, fx.s);
    // A column's items have no baseline across it, and auto margins outrank alignment.
    if (it.align == AlignSelf::baseline && (!fx.row || xs.is_auto() || xe.is_auto()))
      it.align = AlignSelf::flex_start;
    // Only an auto cross size can stretch, and an auto cross margin would take the spare room
    // instead.
    it.stretch = it.align == AlignSelf::stretch && cross_len.is_auto() && !it.auto_cross_s &&
                 !it.auto_cross_e;
    it.stretch_cross = nan;
    // A single line in a container of known cross size fills it, so the stretched size is known
    // early: 100 less margins of 10 and 10 gives 80. With wrapping it depends on lines that do not
    // exist yet.
    if (it.stretch && !fx.wrap && known(fx.inner_cross))
      it.stretch_cross =
          clamp(fx.inner_cross - it.m_cross_s - it.m_cross_e, it.min_cross, it.max_cross);
    it.auto_min = nan;

    // The base is taken from the flex basis, else the item's own main size, else its content.
    float base = resolve(cs.flex_basis, fx.pct_main);
    it.definite_basis = known(base);
    bool content_base = false;
    // A percentage basis of an indefinite container means the content, not the size.
    if (!known(base) && cs.flex_basis.unit != Length::Unit::percent)
      base = it.spec_main;
    if (!known(base)) {
      // The content's size, before the item's own min and max apply.
      content_base = true;
      // A request for the min-content size is passed on to the item; otherwise its content is
      // measured without a limit on the main axis.
      AvailableSpace constraint = fx.avail_main.kind == AvailableSpace::Kind::min_content
                                      ? fx.avail_main
                                      : AvailableSpace::max_content();
      float cross = known(it.spec_cross) ? it.spec_cross : it.stretch_cross;
      if (fx.row) {
        intrinsic_widths(c);
        const Tree::Node &cn = nodes_[c];
        base = constraint.kind == AvailableSpace::Kind::min_content ? cn.min_content_width
                                                                    : cn.max_content_width;
      } else {
        Sizing q;
        q.basis_w = fx.inner_w;
        q.basis_h = fx.pct_h;
        // The item's height and limits must not shape the base size, since the limits are applied
        // to it afterwards.
        q.content_only = true;
        q.known_w = cross;
        q.known_h = nan;
        q.avail_w = shrink_by(fx.avail_cross, it.m_cross_s + it.m_cross_e);
        q.avail_h = constraint;
        base = layout(c, q, Need::size).height;
      }
    }
    it.base = std::max(base, it.pb_main);
    // Pushed before the minimum is worked out, because auto_min() finds the item by index and
    // stores its answer there.
    items.push_back(it);
    std::size_t i = items.size() - 1;
    // The automatic minimum never exceeds the item's own main size, so a base at least that large
    // needs no measuring. A base taken from the content skips it as well.
    float lo = it.pb_main;
    if (known(it.min_main))
      lo = std::max(lo, it.min_main);
    else if (!content_base && (!known(it.spec_main) || it.base < it.spec_main))
      lo = std::max(lo, auto_min(i, fx.row, fx.inner_w, fx.pct_h, fx.avail_cross));
    FlexItem &f = items[i];
    // The clamped size is kept beside the base, not in its place: a base of 50 with a minimum of
    // 80 breaks lines as 80 but flexes from 50.
    f.hyp_main = clamp(f.base, lo, f.max_main);
  }
}

// The main size of a container that is not given one: its items, within min and max.
void Engine::flex_container_main(FlexRun &fx) {
  // The longest line decides the size. With room for 100, a gap of 10 and items of 60, 30 and 40,
  // the first two fill 100 exactly, the third wraps, and the result is 100. Without a maximum
  // height the limit is infinite and nothing wraps.
  const auto &items = scratch_.items;
  // Only columns get here: widths are always settled first.
  float limit = fx.max_h - fx.pb.vertical();
  float longest = 0, run = 0;
  std::size_t in_line = 0;
  for (std::size_t i = fx.first; i < fx.last; ++i) {
    float o = outer_hyp(items[i]);
    if (fx.wrap && in_line > 0 && run + fx.main_gap + o > limit + 0.001f) {
      longest = std::max(longest, run);
      run = o;
      in_line = 1;
    } else {
      run += (in_line > 0 ? fx.main_gap : 0) + o;
      ++in_line;
    }
  }
  longest = std::max(longest, run);
  // The minimum and maximum are for the border box, so padding and border are added for the clamp
  // and taken off again.
  fx.inner_main =
      std::max(0.f, clamp(longest + fx.pb.vertical(), fx.min_h, fx.max_h) - fx.pb.vertical());
  // Later steps read the height from here, but pct_h stays NaN, so percentages inside still see an
  // indefinite height.
  fx.inner_h = fx.inner_main;
}

// Lines.
void Engine::flex_lines(FlexRun &fx) {
  auto &items = scratch_.items;
  auto &lines = scratch_.lines;
  // Lines hold indexes into the shared item stack, not offsets within this container.
  FlexLine line{static_cast<std::uint32_t>(fx.first), static_cast<std::uint32_t>(fx.first), 0, 0};
  float run = 0;
  for (std::size_t i = fx.first; i < fx.last; ++i) {
    float o = outer_hyp(items[i]);
    bool empty = line.end == line.begin;
    // The first item of a line is accepted even if it is too long, so a break never leaves an
    // empty line behind.
    if (fx.wrap && !empty && run + fx.main_gap + o > fx.inner_main + 0.001f) {
      lines.push_back(line);
      line.begin = line.end;
      run = 0;
      empty = true;
    }
    run += (empty ? 0 : fx.main_gap) + o;
    line.end = static_cast<std::uint32_t>(i + 1);
  }
  // A container without items still gets one empty line, so the line count is at least 1 when free
  // space is divided by it later.
  if (line.end > line.begin || fx.count == 0)
    lines.push_back(line);
}

// Resolve flexible lengths, line by line.
void Engine::flex_resolve_lengths(FlexRun &fx, std::size_t l) {
  // Shares the free space out in rounds: unfrozen items take their part, are clamped, and those
  // that hit a limit are frozen before the rest is shared again.
  auto &items = scratch_.items;
  const auto &lines = scratch_.lines;
  const std::size_t b = lines[l].begin, e = lines[l].end;
  float gaps = e > b ? fx.main_gap * static_cast<float>(e - b - 1) : 0;
  float used = gaps;
  for (std::size_t i = b; i < e; ++i)
    used += outer_hyp(items[i]);
  // The direction is chosen once for the whole line from the hypothetical sizes, and does not
  // change even if clamping later turns the balance.
  const bool grow = used < fx.inner_main;
  for (std::size_t i = b; i < e; ++i) {
    FlexItem &it = items[i];
    const Style &cs = nodes_[it.id].style;
    float factor = grow ? cs.flex_grow : cs.flex_shrink;
    it.target = it.base;
    // Items that cannot flex, or whose limits already pushed them against the line's direction,
    // keep their hypothetical size from the start.
    it.frozen = factor <= 0 || (grow && it.base > it.hyp_main) || (!grow && it.base < it.hyp_main);
    if (it.frozen)
      it.target = it.hyp_main;
  }
  auto free_space = [&] {
    float f = fx.inner_main - gaps;
    for (std::size_t i = b; i < e; ++i) {
      const FlexItem &it = items[i];
      f -= (it.frozen ? it.target : it.base) + it.m_main_s + it.m_main_e;
    }
    return f;
  };
  const float initial_free = free_space();
  // A round freezes at least one item, because a non-zero total needs a violation of the same sign
  // and a zero total freezes them all. That bounds the loop by the number of items.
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
      // Shrinking is weighted by the base size without padding and border, so large items give up
      // more and padding is not squeezed.
      scaled += cs.flex_shrink * (it.base - it.pb_main);
    }
    if (!any)
      break;
    float remaining = free_space();
    // Factors that add up to less than 1 use only that part of the space: a single item with a
    // grow factor of 0.5 and 100 free takes 50.
    if (factors < 1 && std::abs(initial_free * factors) < std::abs(remaining))
      remaining = initial_free * factors;
    for (std::size_t i = b; i < e; ++i) {
      FlexItem &it = items[i];
      if (it.frozen)
        continue;
      const Style &cs = nodes_[it.id].style;
      // Growing shares by factor alone: 90 free with factors 1 and 2 gives 30 and 60. For
      // shrinking by 60 with equal factors and bases of 200 and 100 without padding, the items
      // lose 40 and 20. A zero weight means nothing can shrink and would divide by zero.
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
      // The automatic minimum is looked up only when the target falls below the hypothetical size,
      // which saves measuring items that grow.
      if (known(items[i].min_main))
        lo = std::max(lo, items[i].min_main);
      else if (items[i].target < items[i].hyp_main)
        lo = std::max(lo, auto_min(i, fx.row, fx.inner_w, fx.pct_h, fx.avail_cross));
      // Bound only now, since auto_min() above may have moved the stack.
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
      // A positive total means minimums added more than maximums took away, so the raised items
      // freeze. With 300 to share between two zero bases with equal factors, one with a minimum of
      // 200, both get 150, the first is raised to 200 and frozen, and the next round gives the
      // other 100.
      if (!sign || (total > 0 && it.violation > 0) || (total < 0 && it.violation < 0))
        it.frozen = true;
    }
  }
}

// Hypothetical cross sizes, then line cross sizes.
void Engine::flex_cross_sizes(FlexRun &fx) {
  // An item's cross size is its own if set, else the early stretched one, else measured with its
  // flexed main size fixed. The line sizes follow from these.
  auto &items = scratch_.items;
  auto &lines = scratch_.lines;
  for (std::size_t i = fx.first; i < fx.last; ++i) {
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
    q.basis_w = fx.inner_w;
    q.basis_h = fx.pct_h;
    // A column item's flexed height counts as indefinite for percentages inside it unless the
    // container, the item's own size or its basis makes it definite.
    q.height_indefinite =
        !fx.row && !known(fx.pct_main) && !known(it.spec_main) && !it.definite_basis;
    float cross;
    if (fx.row) {
      q.known_w = it.target;
      q.known_h = nan;
      q.avail_w = AvailableSpace::definite(it.target);
      q.avail_h = shrink_by(fx.avail_h, it.m_cross_s + it.m_cross_e);
      cross = layout(it.id, q, Need::size).height;
    } else {
      q.known_w = nan;
      q.known_h = it.target;
      q.avail_w = shrink_by(fx.avail_w, it.m_cross_s + it.m_cross_e);
      q.avail_h = AvailableSpace::definite(it.target);
      // Asking only for the width avoids laying out the item's content for a height that is
      // already fixed.
      cross = layout(it.id, q, Need::width).width;
    }
    // Fetched again by index, because the layout call may have moved the stack and left `it`
    // dangling.
    FlexItem &f = items[i];
    f.cross = clamp(cross, f.min_cross, f.max_cross);
  }
  for (std::size_t i = fx.first; i < fx.last; ++i)
    if (items[i].align == AlignSelf::baseline) {
      // The baseline needs the cross size set by the loop above. It goes through a local because
      // the call may move the items.
      float b = item_baseline(fx, i);
      items[i].baseline = b;
    }
  // Limits for the content box. They can go below 0 when padding exceeds the limit, so the clamps
  // that use them are followed by a floor of 0.
  const float min_cross_c = fx.row
                                ? fx.min_h - fx.pb.vertical()
                                : resolve_or(fx.s.min_width, fx.in.basis_w, 0) - fx.pb.horizontal();
  const float max_cross_c =
      fx.row ? fx.max_h - fx.pb.vertical()
             : resolve_or(fx.s.max_width, fx.in.basis_w, inf) - fx.pb.horizontal();
  fx.lines_cross = 0;
  for (std::size_t l = fx.first_line; l < fx.last_line; ++l) {
    FlexLine &line = lines[l];
    // A single line takes the whole cross size when that is known, whatever its items need.
    if (!fx.wrap && known(fx.inner_cross)) {
      line.cross = fx.inner_cross;
    } else {
      line.cross = 0;
      float above = 0, below = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const FlexItem &it = items[i];
        // Aligned baselines can need more room than any one item. Heights of 30 and 40 with
        // baselines at 20 and 10 give 20 above and 30 below, so the line is 50.
        if (it.align == AlignSelf::baseline) {
          above = std::max(above, it.m_cross_s + it.baseline);
          below = std::max(below, it.cross - it.baseline + it.m_cross_e);
        } else {
          line.cross = std::max(line.cross, it.cross + it.m_cross_s + it.m_cross_e);
        }
      }
      line.cross = std::max(line.cross, above + below);
      if (!fx.wrap)
        line.cross = std::max(0.f, clamp(line.cross, min_cross_c, max_cross_c));
    }
    fx.lines_cross += line.cross;
  }
  fx.line_count = fx.last_line - fx.first_line;
  if (fx.line_count > 1)
    fx.lines_cross += fx.cross_gap * static_cast<float>(fx.line_count - 1);
  // The gaps are already in the sum, so the limits apply to the lines and the space between them
  // together.
  if (!known(fx.inner_cross)) {
    fx.inner_cross = std::max(0.f, clamp(fx.lines_cross, min_cross_c, max_cross_c));
    if (fx.row)
      fx.inner_h = fx.inner_cross;
  }
}

// An item's first baseline at its hypothetical size, laid out to find it.
float Engine::item_baseline(const FlexRun &fx, std::size_t i) {
  // Copied because the layout below may move the stack.
  const FlexItem it = scratch_.items[i];
  Sizing q;
  q.basis_w = fx.inner_w;
  q.basis_h = fx.pct_h;
  // Only a cross size set on the item itself counts as definite for percentages in it; a measured
  // height does not.
  q.height_indefinite = !known(it.spec_cross);
  q.known_w = it.target;
  q.known_h = it.cross;
  q.avail_w = AvailableSpace::definite(q.known_w);
  q.avail_h = AvailableSpace::definite(q.known_h);
  // Only a full layout stores a baseline, so asking for a size would not do. The box positions
  // inside are written again when the container itself gets its full layout.
  layout(it.id, q, Need::layout);
  float b = nodes_[it.id].baseline;
  // Without text the baseline is synthesised from the border box's bottom.
  return known(b) ? b : it.cross;
}

// The container's own first baseline, from its items' final boxes: that of the first
// line's baseline-aligned items, else its first item's, else none.
void Engine::flex_baseline(const FlexRun &fx, NodeId id) {
  const auto &items = scratch_.items;
  float b = nan;
  if (fx.first_line < fx.last_line) {
    const FlexLine line = scratch_.lines[fx.first_line];
    // Starts with the line's first item, in case none is aligned by baseline. On an empty line the
    // index equals the end and the result stays NaN.
    std::size_t pick = line.begin;
    for (std::size_t i = line.begin; i < line.end; ++i)
      if (items[i].align == AlignSelf::baseline) {
        pick = i;
        break;
      }
    if (pick < line.end) {
      const Tree::Node &cn = nodes_[items[pick].id];
      // Moved into the container's coordinates: an item at y 10 with a baseline of 14 gives 24. An
      // item without one counts with its bottom edge.
      b = cn.box.y + (known(cn.baseline) ? cn.baseline : cn.box.height);
    }
  }
  nodes_[id].baseline = b;
}

// Lines across the cross axis.
void Engine::flex_align_lines(FlexRun &fx) {
  auto &lines = scratch_.lines;
  // Negative when the lines overflow the container.
  float free = fx.inner_cross - fx.lines_cross;
  Spread sp{0, 0};
  if (fx.wrap) {
    // Three lines adding up to 240 in a container of 300 grow by 20 each. With nothing free,
    // stretch goes through the spacing branch instead.
    if (fx.s.align_content == AlignContent::stretch && free > 0) {
      float extra = free / static_cast<float>(fx.line_count);
      for (std::size_t l = fx.first_line; l < fx.last_line; ++l)
        lines[l].cross += extra;
    } else {
      sp = justify(as_justify(fx.s.align_content), free, fx.line_count);
    }
  }
  float pos = sp.start;
  for (std::size_t l = fx.first_line; l < fx.last_line; ++l) {
    // Read later by the positioning step, which adds each item's own offset within its line.
    lines[l].offset = pos;
    pos += lines[l].cross + fx.cross_gap + sp.between;
  }
}

// Final cross sizes, then positions on both axes.
void Engine::flex_positions(FlexRun &fx) {
  // Must follow the line step, because stretching and alignment use the lines' final cross sizes.
  auto &items = scratch_.items;
  const auto &lines = scratch_.lines;
  for (std::size_t l = fx.first_line; l < fx.last_line; ++l) {
    const FlexLine line = lines[l];
    float used =
        line.end > line.begin ? fx.main_gap * static_cast<float>(line.end - line.begin - 1) : 0;
    int autos = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem &it = items[i];
      used += it.target + it.m_main_s + it.m_main_e;
      autos += int(it.auto_main_s) + int(it.auto_main_e);
      // Replaces the size measured earlier; item limits still hold, so a stretched item may stay
      // smaller than its line or overflow it.
      if (it.stretch)
        it.cross = clamp(line.cross - it.m_cross_s - it.m_cross_e, it.min_cross, it.max_cross);
    }
    float free = fx.inner_main - used;
    float auto_margin = 0;
    Spread sp{0, 0};
    // Auto margins take positive free space; with none left, justify-content applies.
    if (autos > 0 && free > 0)
      auto_margin = free / static_cast<float>(autos);
    else
      sp = justify(fx.s.justify_content, free, line.end - line.begin);
    // Overflowing, the spacing values fall back to the start of the box, which in a
    // reversed row or column is the flow's end.
    if (fx.reverse && free < 0 &&
        (fx.s.justify_content == JustifyContent::space_around ||
         fx.s.justify_content == JustifyContent::space_evenly))
      sp.start = free;
    // Baseline items sit so that the one reaching furthest above its baseline touches
    // the line's start.
    float above = 0;
    // Measured per line, because each line has its own shared baseline.
    for (std::size_t i = line.begin; i < line.end; ++i)
      if (items[i].align == AlignSelf::baseline)
        above = std::max(above, items[i].m_cross_s + items[i].baseline);
    float pos = sp.start;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      FlexItem &it = items[i];
      pos += it.m_main_s + (it.auto_main_s ? auto_margin : 0);
      // `pos` runs along the flow. Reversed, it counts from the far edge: in a width of 300, a
      // first item 100 wide at 0 lands at 200.
      it.pos_main = fx.reverse ? fx.inner_main - pos - it.target : pos;
      pos +=
          it.target + it.m_main_e + (it.auto_main_e ? auto_margin : 0) + fx.main_gap + sp.between;

      float outer = it.cross + it.m_cross_s + it.m_cross_e;
      // Negative when the item and its margins are larger than the line.
      float room = line.cross - outer;
      float off;
      if (it.auto_cross_s || it.auto_cross_e) {
        // Two auto margins centre the item and a single start margin pushes it to the end. Without
        // spare room they count as 0, so the item overflows at the end side.
        float r = std::max(0.f, room);
        if (it.auto_cross_s && it.auto_cross_e)
          off = r / 2;
        else if (it.auto_cross_s)
          off = room > 0 ? room : 0;
        else
          off = 0;
      } else if (it.align == AlignSelf::baseline) {
        // With 20 as the furthest reach, an item with its baseline at 12 and no margin moves down
        // by 8. The margin taken off here is added back in the final position.
        off = above - it.m_cross_s - it.baseline;
      } else {
        // The margins are already subtracted from `room`, so the item is passed with size 0.
        off = align_offset(it.align, room, 0);
      }
      it.pos_cross = line.offset + it.m_cross_s + off;
    }
  }
}

} // namespace gui::layout
