#pragma once

#include "gui/geometry/geometry.h"
#include "gui/text/text_layout.h"
#include "gui/text/text_system.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::input {

class TextInput;

// One logical line as a frame laid it out.
struct LaidOutLine {
  size_t index = 0; // the line's number
  size_t start = 0; // byte offset of its first byte
  float top = 0;    // relative to the text origin
  std::shared_ptr<const gui::TextLayout> shaped;
};

// The laid-out text of one frame. Only the lines in view (and the caret's) are shaped; the
// others are known by the input's line index, and shaped on demand when a hit test or a
// vertical move reaches one.
struct InputTextLayout {
  std::vector<LaidOutLine> lines; // in line order
  size_t line_count = 0;
  size_t text_len = 0;
  float line_height = 0;
  float width = 0;  // the widest row known
  float height = 0; // all rows, at least one line height
  std::optional<float> wrap_width;
  // What shaping needs, for lines shaped later.
  gui::TextSystem *text_system = nullptr;
  gui::TextParams params;
  gui::TextRun base_run;
  std::optional<gui::Hsla> text_color;
};

// The text a line shows: asterisks for a masked field, spaces for line breaks of a
// single-line field and for carriage returns.
std::string displayed_line(const TextInput &input, size_t line);
size_t displayed_line_count(const TextInput &input);
size_t displayed_line_start(const TextInput &input, size_t line);
size_t displayed_line_of(const TextInput &input, size_t offset);

// The shaped line from the layout, or shaped now.
std::shared_ptr<const gui::TextLayout> shaped_line(const TextInput &input,
                                                   const InputTextLayout &layout, size_t line);
float line_top(const TextInput &input, const InputTextLayout &layout, size_t line);

// A point in text coordinates (element origin subtracted, scroll added) to a byte offset.
size_t index_for_point(const TextInput &input, const InputTextLayout &layout, gui::Point p);
// The top-left of the caret position of an offset, in text coordinates.
gui::Point position_for_index(const TextInput &input, const InputTextLayout &layout, size_t offset);
// The (start, end) offsets of the visual row holding `offset`.
std::pair<size_t, size_t> row_range_at(const TextInput &input, const InputTextLayout &layout,
                                       size_t offset);

// 0 without line numbers, else digits of the line count x 8.5 + 14 px.
float gutter_width(const TextInput &input);

} // namespace selvor::input
