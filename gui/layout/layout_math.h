#pragma once

#include "gui/layout/style.h"
#include "gui/layout/tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Small CSS rules the layout steps share; internal to the layout library.
namespace gui::layout {

inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();
inline constexpr float inf = std::numeric_limits<float>::infinity();

inline bool known(float v) { return !std::isnan(v); }

// px as given, percent of `basis` (NaN when the basis is indefinite), NaN for auto.
inline float resolve(Length l, float basis) {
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

inline float resolve_or(Length l, float basis, float fallback) {
  float v = resolve(l, basis);
  return known(v) ? v : fallback;
}

// CSS clamping: the minimum wins over the maximum.
inline float clamp(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

inline float fit(AvailableSpace a, float min_content, float max_content) {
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

inline AvailableSpace shrink_by(AvailableSpace a, float amount) {
  if (a.is_definite())
    a.value = std::max(0.f, a.value - amount);
  return a;
}

inline bool is_row(FlexDirection d) {
  return d == FlexDirection::row || d == FlexDirection::row_reverse;
}
inline bool is_reverse(FlexDirection d) {
  return d == FlexDirection::row_reverse || d == FlexDirection::column_reverse;
}

inline bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool same(AvailableSpace a, AvailableSpace b) {
  return a.kind == b.kind && (!a.is_definite() || a.value == b.value);
}

struct Sides {
  float top, right, bottom, left;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

inline Sides padding_border(const Style &s) {
  return {s.padding.top + s.border.top, s.padding.right + s.border.right,
          s.padding.bottom + s.border.bottom, s.padding.left + s.border.left};
}

// Margins resolve against the containing block's width on both axes; auto is 0 here.
inline Sides margins(const Style &s, float basis_w) {
  float b = known(basis_w) ? basis_w : 0.f;
  return {resolve_or(s.margin.top, b, 0), resolve_or(s.margin.right, b, 0),
          resolve_or(s.margin.bottom, b, 0), resolve_or(s.margin.left, b, 0)};
}

// Offset of the first item and the extra space between items for a distribution of
// `free` px over `count` items. Negative free space falls back as browsers do.
struct Spread {
  float start, between;
};

inline Spread justify(JustifyContent j, float free, std::size_t count) {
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

inline JustifyContent as_justify(AlignContent a) {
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

inline AlignSelf used_align(const Style &item, const Style &container) {
  if (item.align_self != AlignSelf::auto_)
    return item.align_self;
  switch (container.align_items) {
  case AlignItems::flex_start:
    return AlignSelf::flex_start;
  case AlignItems::flex_end:
    return AlignSelf::flex_end;
  case AlignItems::center:
    return AlignSelf::center;
  case AlignItems::baseline:
    return AlignSelf::baseline;
  case AlignItems::stretch:
    break;
  }
  return AlignSelf::stretch;
}

// Where an item of `size` sits in `room` for a start/end/center alignment.
inline float align_offset(AlignSelf a, float room, float size) {
  switch (a) {
  case AlignSelf::flex_end:
    return room - size;
  case AlignSelf::center:
    return (room - size) / 2;
  case AlignSelf::auto_:
  case AlignSelf::flex_start:
  case AlignSelf::stretch:
  case AlignSelf::baseline:
    break;
  }
  return 0;
}

} // namespace gui::layout
