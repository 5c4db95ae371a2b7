#include "gui/element/text.h"

#include "gui/text/utf.h"
#include "gui/window/window.h"

#include <algorithm>
#include <cmath>

namespace gui {

std::vector<TextRun> Text::runs(const TextStyle &s) const {
  TextRun base;
  base.font = {s.font_family, s.font_weight, s.font_style};
  base.color = s.color;
  base.underline = s.underline;
  base.strikethrough = s.strikethrough;
  // Highlights may overlap (a match inside a coloured string): each piece between their edges
  // takes, in the given order, what every highlight covering it sets.
  std::vector<size_t> edges = {0, text_.size()};
  for (const auto &h : highlights_) {
    edges.push_back(floor_char_boundary(text_, std::min(h.start, text_.size())));
    edges.push_back(floor_char_boundary(text_, std::min(h.end, text_.size())));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<TextRun> out;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const size_t start = edges[i], end = edges[i + 1];
    TextRun r = base;
    r.len = end - start;
    for (const auto &h : highlights_) {
      if (floor_char_boundary(text_, std::min(h.start, text_.size())) > start ||
          floor_char_boundary(text_, std::min(h.end, text_.size())) < end)
        continue;
      if (h.style.color)
        r.color = *h.style.color;
      r.color.a *= h.style.fade;
      if (h.style.background)
        r.background = h.style.background;
      if (h.style.font_weight)
        r.font.weight = *h.style.font_weight;
      if (h.style.font_style)
        r.font.style = *h.style.font_style;
      r.underline = r.underline || h.style.underline;
      r.strikethrough = r.strikethrough || h.style.strikethrough;
    }
    out.push_back(r);
  }
  if (out.empty()) {
    TextRun r = base;
    r.len = 0;
    out.push_back(r);
  }
  return out;
}

std::shared_ptr<const TextLayout> Text::lay_out(std::optional<float> width, const TextStyle &s) {
  // One line from the left edge looks the same at every width.
  if (s.white_space == WhiteSpace::nowrap && s.text_align == TextAlign::left &&
      s.text_overflow == TextOverflow::clip)
    width.reset();
  if (last_ && last_width_ == width && last_style_ == s)
    return last_;
  last_ = lay_out_anew(width, s);
  last_width_ = width;
  last_style_ = s;
  return last_;
}

std::shared_ptr<const TextLayout> Text::lay_out_anew(std::optional<float> width,
                                                     const TextStyle &s) {
  float font_px = s.font_size.to_pixels(rem_);
  TextParams p;
  p.font_size = font_px;
  p.line_height = s.line_height.to_pixels(font_px);
  p.align = s.text_align;
  if (s.white_space == WhiteSpace::normal)
    p.wrap_width = width;
  else if (s.text_align != TextAlign::left)
    p.align_width = width;
  auto all = runs(s);
  if (s.white_space == WhiteSpace::nowrap && s.text_overflow != TextOverflow::clip && width) {
    auto full = text_system_->layout(text_, all, p);
    if (full->width() > *width + 0.5f) {
      // Cut at a character boundary and end with "…" in the first run's font. A left-aligned
      // text in one font is cut where its own layout says, without shaping it again.
      TextRun first = all.front();
      const bool one_font =
          std::ranges::all_of(all, [&](const TextRun &r) { return r.font == first.font; });
      std::string cut = s.text_overflow == TextOverflow::ellipsis_start
                            ? text_system_->truncate_start(*full, *width)
                        : one_font && s.text_align == TextAlign::left
                            ? text_system_->truncate(*full, *width)
                            : text_system_->truncate(text_, first.font, font_px, *width);
      first.len = cut.size();
      return text_system_->layout(cut, {first}, p);
    }
    return full;
  }
  return text_system_->layout(text_, all, p);
}

layout::Extent Text::measure(void *self, const layout::MeasureQuery &q) {
  auto *t = static_cast<Text *>(self);
  std::optional<float> width = q.known_width;
  if (!width) {
    if (q.available_width.kind == layout::AvailableSpace::Kind::min_content)
      width = t->style_.white_space == WhiteSpace::nowrap ? std::nullopt : std::optional(0.f);
    else if (q.available_width.is_definite())
      width = q.available_width.value;
  }
  auto l = t->lay_out(width, t->style_);
  if (q.known_width) {
    // Most likely the final width: paint reuses this layout.
    t->layout_ = l;
    t->laid_width_ = *q.known_width;
  }
  float w = q.known_width ? *q.known_width : std::ceil(l->width());
  if (!q.known_width && t->style_.text_overflow != TextOverflow::clip &&
      t->style_.white_space == WhiteSpace::nowrap &&
      q.available_width.kind == layout::AvailableSpace::Kind::min_content)
    w = 0; // a truncating label can shrink to nothing
  return {w, q.known_height ? *q.known_height : l->size().height};
}

float Text::baseline(void *self, float width) {
  auto *t = static_cast<Text *>(self);
  return t->lay_out(width, t->style_)->ascent();
}

layout::NodeId Text::request_layout(Window &window) {
  text_system_ = &window.app().text_system();
  rem_ = window.rem_size();
  style_ = window.text_style();
  refine_.apply_to(style_);
  layout_.reset();
  layout::Style ls;
  // Aligned text spans the line it sits in, as a paragraph would.
  if (style_.text_align != TextAlign::left) {
    ls.flex_grow = 1;
    ls.min_width = layout::Length::px(0);
  }
  node_ = window.layout_tree().add_measured(ls, &Text::measure, this, &Text::baseline);
  return node_;
}

void Text::prepaint(Point parent_origin, Window &window) {
  auto box = window.layout_tree().box(node_);
  bounds_ = {{parent_origin.x + box.x, parent_origin.y + box.y}, {box.width, box.height}};
  window.record_text(text_);
  // Left in the slot before anything paints: an ancestor's tooltip, built while the ancestor
  // paints, reads what this text draws.
  if (slot_) {
    if (!layout_ || laid_width_ != bounds_.size.width) {
      layout_ = lay_out(bounds_.size.width, style_);
      laid_width_ = bounds_.size.width;
    }
    *slot_ = layout_;
  }
}

void Text::paint(Window &window) {
  // Colours may have changed since layout (hover styles of an ancestor).
  TextStyle s = window.text_style();
  refine_.apply_to(s);
  if (!layout_ || s != style_ || laid_width_ != bounds_.size.width) {
    style_ = s;
    layout_ = lay_out(bounds_.size.width, style_);
    laid_width_ = bounds_.size.width;
  }
  if (!layout_ || layout_->rows().empty())
    return;
  float top = bounds_.origin.y;
  if (slot_)
    *slot_ = layout_;
  window.paint_scene().push(TextPrimitive{{bounds_.origin.x, top}, layout_});
}

} // namespace gui
