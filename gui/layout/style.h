#pragma once

#include <cstdint>

namespace gui::layout {

// A size or offset: px, percent of the containing size, or auto.
struct Length {
  enum class Unit : std::uint8_t { auto_, px, percent };
  float value = 0;
  Unit unit = Unit::auto_;

  static constexpr Length px(float v) { return {v, Unit::px}; }
  static constexpr Length percent(float v) { return {v, Unit::percent}; }
  static constexpr Length automatic() { return {}; }
  constexpr bool is_auto() const { return unit == Unit::auto_; }
  friend constexpr bool operator==(Length, Length) = default;
};

// Per-side px values: padding, border widths.
struct Edges {
  float top = 0, right = 0, bottom = 0, left = 0;
  friend constexpr bool operator==(const Edges &, const Edges &) = default;
};

// Per-side lengths: margins (auto allowed, negative allowed) and insets.
struct LengthEdges {
  Length top, right, bottom, left;
  static constexpr LengthEdges all(Length l) { return {l, l, l, l}; }
  friend constexpr bool operator==(const LengthEdges &, const LengthEdges &) = default;
};

enum class FlexDirection : std::uint8_t { row, column, row_reverse, column_reverse };
enum class FlexWrap : std::uint8_t { nowrap, wrap };
// baseline: items of a row line up on their first line's baseline; an item with no text
// has one synthesised at its border box's bottom. In a column it acts as flex_start.
enum class AlignItems : std::uint8_t { flex_start, flex_end, center, stretch, baseline };
enum class AlignSelf : std::uint8_t { auto_, flex_start, flex_end, center, stretch, baseline };
enum class AlignContent : std::uint8_t {
  flex_start,
  flex_end,
  center,
  stretch,
  space_between,
  space_around,
  space_evenly
};
enum class JustifyContent : std::uint8_t {
  flex_start,
  flex_end,
  center,
  space_between,
  space_around,
  space_evenly
};
// static_ is the CSS default: in flow, and not a containing block for absolute descendants.
enum class Position : std::uint8_t { static_, relative, absolute };
enum class Overflow : std::uint8_t { visible, hidden, scroll };

// The layout half of an element's style. Every node is a flex container with
// box-sizing: border-box; defaults are CSS's.
struct Style {
  FlexDirection flex_direction = FlexDirection::row;
  FlexWrap flex_wrap = FlexWrap::nowrap;
  float flex_grow = 0;
  float flex_shrink = 1;
  Length flex_basis;

  Length width, height;
  Length min_width, min_height; // auto: the automatic minimum of a flex item
  Length max_width, max_height; // auto: none

  Edges padding;
  Edges border;
  LengthEdges margin = LengthEdges::all(Length::px(0));

  float row_gap = 0;    // between lines
  float column_gap = 0; // between items of a row (or lines of a wrapping column)

  AlignItems align_items = AlignItems::stretch;
  AlignSelf align_self = AlignSelf::auto_;
  AlignContent align_content = AlignContent::stretch;
  JustifyContent justify_content = JustifyContent::flex_start;

  Position position = Position::static_;
  LengthEdges inset; // top, right, bottom, left; auto by default

  Overflow overflow_x = Overflow::visible;
  Overflow overflow_y = Overflow::visible;

  void set_gap(float gap) { row_gap = column_gap = gap; }
  void set_overflow(Overflow o) { overflow_x = overflow_y = o; }
  // A scroll container (overflow not visible on either axis) has no automatic minimum size.
  bool is_scroll_container() const {
    return overflow_x != Overflow::visible || overflow_y != Overflow::visible;
  }
};

} // namespace gui::layout
