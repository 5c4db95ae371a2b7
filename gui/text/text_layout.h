#pragma once

#include "gui/geometry/color.h"
#include "gui/geometry/geometry.h"
#include "gui/style/text_style.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

struct Font {
  std::string family = "Inter";
  FontWeight weight = FontWeight::normal;
  FontStyle style = FontStyle::normal;
  friend bool operator==(const Font &, const Font &) = default;
};

// A span of text with one look, `len` UTF-8 bytes long.
struct TextRun {
  size_t len = 0;
  Font font;
  Hsla color = black();
  std::optional<Hsla> background;
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const TextRun &, const TextRun &) = default;
};

// One laid-out logical line, wrapped into visual rows. Offsets are UTF-8 byte indices.
class TextLayout {
public:
  struct Row {
    size_t start = 0; // byte index where the row starts (a wrap boundary)
    size_t end = 0;
    float width = 0;
    // Caret stops of the row: each grapheme boundary with its x, in byte order. Filled on the
    // first use of the caret and hit-test methods below: most texts are only drawn.
    std::vector<std::pair<size_t, float>> stops;
  };

  const std::string &text() const { return text_; }
  const std::vector<TextRun> &runs() const { return runs_; }
  const std::vector<Row> &rows() const { return rows_; }
  float width() const { return width_; }
  float line_height() const { return line_height_; }
  float font_size() const { return font_size_; }
  float ascent() const { return ascent_; }
  Size size() const { return {width_, line_height_ * static_cast<float>(rows_.size())}; }

  // Byte index where each visual row starts.
  std::vector<size_t> wrap_boundaries() const;
  // The row holding the index (the later row at a wrap boundary).
  size_t row_for_index(size_t index) const;
  // The top-left of the caret before `index`, relative to the layout.
  Point position_for_index(size_t index) const;
  // The nearer of the two caret stops around `p`.
  size_t index_for_point(Point p) const;
  // The last stop whose x is <= `x` on `row` (floor), for hit tests on monospace rows.
  size_t index_for_x(size_t row, float x) const;
  size_t closest_index_for_x(size_t row, float x) const;
  float x_for_index(size_t index) const { return position_for_index(index).x; }

  // Filled in by the text system.
  std::string text_;
  std::vector<TextRun> runs_;
  mutable std::vector<Row> rows_;
  float width_ = 0;
  float line_height_ = 0;
  float font_size_ = 0;
  float ascent_ = 0;
  TextAlign align_ = TextAlign::left;
  std::optional<float> wrap_width_;
  // The backend's shaped form, used by the renderer.
  std::shared_ptr<const void> native_;
  // Fills the rows' stops from the shaped form; none when the rows came with them.
  void (*fill_stops_)(const TextLayout &, std::vector<Row> &) = nullptr;

private:
  // On the thread that draws, as every use of a layout is.
  void ensure_stops() const;
  mutable bool stops_filled_ = false;
};

} // namespace gui
