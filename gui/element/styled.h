/*
 * Gathers an element's look into one Style value through chained setters. An element type derives
 * from the template with itself as D; the setters write into the shared style_ and hand back that
 * same object as an rvalue, so a chain ends in something that can be moved into a parent. Layout
 * settings go through L() into style_.layout, while paint and text settings go straight into
 * style_. Values are stored unchecked, and the deriving element reads them later, as UniformList
 * does when it lays out and paints. Where two calls write the same field, the later one wins.
 */
#pragma once

#include "gui/style/style.h"

#include <utility>

namespace gui {

// The fluent style methods shared by elements with a box. Each returns the element itself
// so that calls chain: div().flex_col().gap(8).p(12).bg(color). On a named element call them
// as statements (`row.child(x);`), never `row = std::move(row).child(x)`: that assigns the
// element to itself.
template <class D> class Styled {
public:
  // Returns a plain reference to the style, not the element, so it ends a chain.
  Style &style() { return style_; }
  // Sets several fields in mid-chain. `fn` must take the Style by reference for its changes to
  // stick; what it returns is dropped.
  D &&style(auto fn) {
    fn(style_);
    return self();
  }

  // A branch inside a chain: `fn(element)` runs only while `cond` holds, so that a condition
  // needs no named element. div().when(selected, [&](Div &d) { d.bg(accent); }).child(x)
  template <class F> D &&when(bool cond, F &&fn) {
    // `fn` gets an lvalue and its result is ignored: the chain goes on with this same object, so
    // `fn` has to change it in place.
    if (cond)
      std::forward<F>(fn)(static_cast<D &>(*this));
    return self();
  }
  // `fn(element, value)` with the value of `opt` while it holds one; an rvalue optional hands
  // its value over (an element to add as a child).
  template <class O, class F> D &&when_some(O &&opt, F &&fn) {
    // The value is forwarded once, after the test. From an lvalue optional `fn` gets a reference
    // to the caller's own value, which stays there unless `fn` moves it.
    if (opt)
      std::forward<F>(fn)(static_cast<D &>(*this), *std::forward<O>(opt));
    return self();
  }

  // Flex.
  D &&flex_row() {
    L().flex_direction = layout::FlexDirection::row;
    return self();
  }
  D &&flex_col() {
    L().flex_direction = layout::FlexDirection::column;
    return self();
  }
  D &&flex_wrap() {
    L().flex_wrap = layout::FlexWrap::wrap;
    return self();
  }
  D &&grow(float g = 1) {
    L().flex_grow = g;
    return self();
  }
  D &&shrink(float s = 1) {
    L().flex_shrink = s;
    return self();
  }
  // Zeroes both factors but leaves the basis alone, so a basis() elsewhere in the chain still
  // counts.
  D &&flex_none() {
    L().flex_grow = 0;
    L().flex_shrink = 0;
    return self();
  }
  D &&basis(layout::Length l) {
    L().flex_basis = l;
    return self();
  }
  D &&basis(float px) { return basis(layout::Length::px(px)); }
  D &&gap(float g) {
    L().set_gap(g);
    return self();
  }
  // The column gap is the space between columns, hence the one that runs along x.
  D &&gap_x(float g) {
    L().column_gap = g;
    return self();
  }
  D &&gap_y(float g) {
    L().row_gap = g;
    return self();
  }
  D &&items_start() {
    L().align_items = layout::AlignItems::flex_start;
    return self();
  }
  D &&items_center() {
    L().align_items = layout::AlignItems::center;
    return self();
  }
  D &&items_end() {
    L().align_items = layout::AlignItems::flex_end;
    return self();
  }
  // A row's children on their first line's baseline.
  D &&items_baseline() {
    L().align_items = layout::AlignItems::baseline;
    return self();
  }
  // Overrides the parent's align_items for this element alone.
  D &&self_start() {
    L().align_self = layout::AlignSelf::flex_start;
    return self();
  }
  D &&self_center() {
    L().align_self = layout::AlignSelf::center;
    return self();
  }
  D &&justify_start() {
    L().justify_content = layout::JustifyContent::flex_start;
    return self();
  }
  D &&justify_center() {
    L().justify_content = layout::JustifyContent::center;
    return self();
  }
  D &&justify_between() {
    L().justify_content = layout::JustifyContent::space_between;
    return self();
  }
  D &&justify_end() {
    L().justify_content = layout::JustifyContent::flex_end;
    return self();
  }

  // Sizes.
  D &&w(float px) {
    L().width = layout::Length::px(px);
    return self();
  }
  D &&h(float px) {
    L().height = layout::Length::px(px);
    return self();
  }
  D &&size(float px) { return w(px).h(px); }
  // Percentages run from 0 to 100, not from 0 to 1.
  D &&w_full() {
    L().width = layout::Length::percent(100);
    return self();
  }
  D &&h_full() {
    L().height = layout::Length::percent(100);
    return self();
  }
  D &&size_full() { return w_full().h_full(); }
  D &&w(layout::Length l) {
    L().width = l;
    return self();
  }
  D &&h(layout::Length l) {
    L().height = l;
    return self();
  }
  D &&min_w(float px) {
    L().min_width = layout::Length::px(px);
    return self();
  }
  D &&min_h(float px) {
    L().min_height = layout::Length::px(px);
    return self();
  }
  D &&max_w(float px) {
    L().max_width = layout::Length::px(px);
    return self();
  }
  D &&max_h(float px) {
    L().max_height = layout::Length::px(px);
    return self();
  }
  D &&max_w(layout::Length l) {
    L().max_width = l;
    return self();
  }
  D &&max_h(layout::Length l) {
    L().max_height = l;
    return self();
  }

  // Spacing.
  D &&p(float v) {
    // Replaces all four sides, so it belongs before the single-side setters: p(12).pt(4) leaves 4
    // on top and 12 elsewhere, while pt(4).p(12) gives 12 all round.
    L().padding = {v, v, v, v};
    return self();
  }
  // Here `px` means padding along x; layout::Length::px is the one that makes a pixel length.
  D &&px(float v) {
    L().padding.left = L().padding.right = v;
    return self();
  }
  D &&py(float v) {
    L().padding.top = L().padding.bottom = v;
    return self();
  }
  D &&pt(float v) {
    L().padding.top = v;
    return self();
  }
  D &&pb(float v) {
    L().padding.bottom = v;
    return self();
  }
  D &&pl(float v) {
    L().padding.left = v;
    return self();
  }
  D &&pr(float v) {
    L().padding.right = v;
    return self();
  }
  D &&m(float v) {
    // Margins are held as Length, unlike the plain floats of padding, so pixel values are wrapped
    // first. This too replaces all four sides.
    L().margin = layout::LengthEdges::all(layout::Length::px(v));
    return self();
  }
  D &&mt(float v) {
    L().margin.top = layout::Length::px(v);
    return self();
  }
  D &&mb(float v) {
    L().margin.bottom = layout::Length::px(v);
    return self();
  }
  D &&ml(float v) {
    L().margin.left = layout::Length::px(v);
    return self();
  }
  D &&mr(float v) {
    L().margin.right = layout::Length::px(v);
    return self();
  }

  // Position.
  D &&relative() {
    L().position = layout::Position::relative;
    return self();
  }
  D &&absolute() {
    L().position = layout::Position::absolute;
    return self();
  }
  // The inset setters store a distance and leave the position mode as it is; absolute() or
  // relative() is chosen separately.
  D &&top(layout::Length l) {
    L().inset.top = l;
    return self();
  }
  D &&right(layout::Length l) {
    L().inset.right = l;
    return self();
  }
  D &&bottom(layout::Length l) {
    L().inset.bottom = l;
    return self();
  }
  D &&left(layout::Length l) {
    L().inset.left = l;
    return self();
  }
  D &&top(float px) { return top(layout::Length::px(px)); }
  D &&right(float px) { return right(layout::Length::px(px)); }
  D &&bottom(float px) { return bottom(layout::Length::px(px)); }
  D &&left(float px) { return left(layout::Length::px(px)); }

  // Overflow.
  D &&overflow_hidden() {
    L().set_overflow(layout::Overflow::hidden);
    return self();
  }
  D &&overflow_scroll() {
    L().set_overflow(layout::Overflow::scroll);
    return self();
  }
  // Writes both axes: called after overflow_y_scroll() it turns vertical scrolling off again
  // instead of adding to it.
  D &&overflow_x_scroll() {
    L().overflow_x = layout::Overflow::scroll;
    L().overflow_y = layout::Overflow::hidden;
    return self();
  }
  // The mirror case: horizontal overflow becomes hidden, whatever was set before.
  D &&overflow_y_scroll() {
    L().overflow_y = layout::Overflow::scroll;
    L().overflow_x = layout::Overflow::hidden;
    return self();
  }

  // Box paint.
  D &&bg(Hsla c) {
    style_.background = Fill::solid(c);
    return self();
  }
  D &&bg(Fill f) {
    style_.background = std::move(f);
    return self();
  }
  // The width is part of the layout style because it takes up room: UniformList insets its rows by
  // it. Colour and dashes are paint and are set on their own.
  D &&border(float w) {
    L().border = {w, w, w, w};
    return self();
  }
  D &&border(layout::Edges e) {
    L().border = e;
    return self();
  }
  D &&border_color(Hsla c) {
    style_.border_color = c;
    return self();
  }
  D &&border_dashed() {
    style_.border_style = BorderStyle::dashed;
    return self();
  }
  D &&rounded(float r) {
    style_.corner_radii = Corners<float>::all(r);
    return self();
  }
  D &&rounded(Corners<float> c) {
    style_.corner_radii = c;
    return self();
  }
  D &&shadow(BoxShadow s) {
    // Appends, so repeated calls stack shadows where other setters would replace the value.
    style_.box_shadows.push_back(s);
    return self();
  }
  D &&opacity(float o) {
    style_.opacity = o;
    return self();
  }
  D &&cursor(CursorStyle c) {
    style_.cursor = c;
    return self();
  }
  D &&cursor_pointer() { return cursor(CursorStyle::pointing_hand); }
  // Clears only the visible flag; the layout fields keep their values.
  D &&invisible() {
    style_.visible = false;
    return self();
  }

  // Text (inherited by descendants).
  D &&text_color(Hsla c) {
    style_.text.color = c;
    return self();
  }
  // A bare number is a pixel size. The FontSize overload also takes sizes that Text resolves
  // against the window's rem size.
  D &&text_size(float px) {
    style_.text.font_size = FontSize::px(px);
    return self();
  }
  D &&text_size(FontSize s) {
    style_.text.font_size = s;
    return self();
  }
  D &&font_family(std::string f) {
    style_.text.font_family = std::move(f);
    return self();
  }
  D &&font_weight(FontWeight w) {
    style_.text.font_weight = w;
    return self();
  }
  // Text resolves this against the font size in pixels, so a relative line height follows the size
  // in force at the text.
  D &&line_height(LineHeight l) {
    style_.text.line_height = l;
    return self();
  }
  // With any alignment but left, Text asks for flex growth and a zero minimum width, so that it
  // has a whole line to align in.
  D &&text_right() {
    style_.text.text_align = TextAlign::right;
    return self();
  }
  D &&text_center() {
    style_.text.text_align = TextAlign::center;
    return self();
  }
  D &&whitespace_nowrap() {
    style_.text.white_space = WhiteSpace::nowrap;
    return self();
  }
  // Text cuts only when whitespace_nowrap() is in force too and the width is known; wrapping text
  // ignores this.
  D &&text_ellipsis() {
    style_.text.text_overflow = TextOverflow::ellipsis;
    return self();
  }
  D &&text_ellipsis_start() {
    style_.text.text_overflow = TextOverflow::ellipsis_start;
    return self();
  }
  D &&italic() {
    style_.text.font_style = FontStyle::italic;
    return self();
  }
  D &&underline() {
    style_.text.underline = true;
    return self();
  }

protected:
  // Protected so that the deriving element can read it directly while laying out and painting.
  Style style_;

private:
  layout::Style &L() { return style_.layout; }
  // Valid only if D really derives from Styled<D>. The cast moves nothing; it refers to this
  // object, so a chain begun on a temporary must be consumed before the full expression ends.
  D &&self() { return static_cast<D &&>(*this); }
};

} // namespace gui
