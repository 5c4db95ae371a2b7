#pragma once

#include "gui/core/error.h"
#include "gui/text/text_layout.h"

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace gui {

// What text looks like as a whole; runs set their own font and colour within it.
struct TextParams {
  float font_size = 14;   // px
  float line_height = 18; // px, whole pixels
  std::optional<float> wrap_width;
  TextAlign align = TextAlign::left;
  // The width that centred or right-aligned text is aligned within, when it does not wrap.
  std::optional<float> align_width;
};

// Shaping, wrapping and measuring. Usable outside paint (event handlers hit-test rows).
class TextSystem {
public:
  virtual ~TextSystem() = default;
  // Registers fonts from memory; all or nothing.
  virtual std::expected<void, Error> add_fonts(const std::vector<std::string_view> &fonts) = 0;
  // The same for bytes that live as long as the process (files built into the program), which
  // a text system may then use where they lie instead of keeping a copy.
  virtual std::expected<void, Error> add_lasting_fonts(const std::vector<std::string_view> &fonts) {
    return add_fonts(fonts);
  }
  virtual std::vector<std::string> font_families() const = 0;
  // Lays out one logical line; runs must cover the text (missing bytes use the last run).
  virtual std::shared_ptr<const TextLayout>
  layout(std::string_view text, const std::vector<TextRun> &runs, const TextParams &params) = 0;
  // The advance width of `text` in one font.
  float width(std::string_view text, const Font &font, float font_size);
  // `text` cut to fit `max_width` with "…" at the end, or unchanged when it fits.
  std::string truncate(std::string_view text, const Font &font, float font_size, float max_width);
  // The same cut read off a left-aligned single-font layout already made, shaping nothing new.
  std::string truncate(const TextLayout &laid, float max_width);
  // The same cut made at the start: "…" and the end of the text that fits.
  std::string truncate_start(const TextLayout &laid, float max_width);
  // Drops cached layouts that were not used since the previous call (once per frame).
  virtual void end_frame() {}
};

} // namespace gui
