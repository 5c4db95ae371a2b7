#pragma once

#include "gui/geometry/color.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gui {

enum class FontWeight : std::uint16_t {
  thin = 100,
  light = 300,
  normal = 400,
  medium = 500,
  semibold = 600,
  bold = 700,
  black = 900
};
enum class FontStyle : std::uint8_t { normal, italic };
enum class TextAlign : std::uint8_t { left, center, right };
enum class WhiteSpace : std::uint8_t { normal, nowrap };
// `ellipsis_start` cuts the start instead, for texts whose end tells them apart (paths).
enum class TextOverflow : std::uint8_t { clip, ellipsis, ellipsis_start };

// A font size in px or in rems of the window.
struct FontSize {
  float value = 14;
  bool rems = false;
  static FontSize px(float v) { return {v, false}; }
  static FontSize rem(float v) { return {v, true}; }
  float to_pixels(float rem_size) const { return rems ? value * rem_size : value; }
  friend bool operator==(const FontSize &, const FontSize &) = default;
};

// Line height in px, or as a factor of the font size.
struct LineHeight {
  float value = 1.3f;
  bool relative = true;
  static LineHeight px(float v) { return {v, false}; }
  static LineHeight factor(float v) { return {v, true}; }
  // Whole pixels, so that rows of text sit on the pixel grid.
  float to_pixels(float font_px) const;
  friend bool operator==(const LineHeight &, const LineHeight &) = default;
};

struct TextStyle {
  std::string font_family = "Inter";
  FontSize font_size;
  FontWeight font_weight = FontWeight::normal;
  FontStyle font_style = FontStyle::normal;
  LineHeight line_height;
  Hsla color = black();
  TextAlign text_align = TextAlign::left;
  WhiteSpace white_space = WhiteSpace::normal;
  TextOverflow text_overflow = TextOverflow::clip;
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// What an element sets of the text style; the rest is inherited from its ancestors.
struct TextStyleRefinement {
  std::optional<std::string> font_family;
  std::optional<FontSize> font_size;
  std::optional<FontWeight> font_weight;
  std::optional<FontStyle> font_style;
  std::optional<LineHeight> line_height;
  std::optional<Hsla> color;
  std::optional<TextAlign> text_align;
  std::optional<WhiteSpace> white_space;
  std::optional<TextOverflow> text_overflow;
  std::optional<bool> underline;
  std::optional<bool> strikethrough;

  void apply_to(TextStyle &style) const;
  bool empty() const;
};

} // namespace gui
