/*
 * Measures text and shortens it with an ellipsis, building on the layouts that `layout` returns.
 * Text that already fits comes back unchanged. Cuts are looked up on row 0 alone, so the
 * truncating calls expect text laid out on a single row.
 */
#include "gui/text/text_system.h"

#include "gui/text/utf.h"

#include <algorithm>

namespace gui {

float TextSystem::width(std::string_view text, const Font &font, float font_size) {
  TextRun run;
  run.len = text.size();
  run.font = font;
  TextParams params;
  params.font_size = params.line_height = font_size;
  auto l = layout(text, {run}, params);
  return l->width();
}

std::string TextSystem::truncate(std::string_view text, const Font &font, float font_size,
                                 float max_width) {
  TextRun run;
  run.len = text.size();
  run.font = font;
  TextParams params;
  params.font_size = params.line_height = font_size;
  auto l = layout(text, {run}, params);
  return truncate(*l, max_width);
}

std::string TextSystem::truncate(const TextLayout &laid, float max_width) {
  static constexpr std::string_view ellipsis = "…";
  const std::string_view text = laid.text();
  if (laid.width() <= max_width)
    return std::string(text);
  const Font font = laid.runs().empty() ? Font{} : laid.runs().front().font;
  float room = max_width - width(ellipsis, font, laid.font_size());
  // With 100 px allowed and a 12 px ellipsis, 88 px remain for text. With no room left, only the
  // ellipsis is returned.
  size_t cut = room > 0 ? laid.index_for_x(0, room) : 0;
  return std::string(text.substr(0, floor_char_boundary(text, cut))) + std::string(ellipsis);
}

std::string TextSystem::truncate_start(const TextLayout &laid, float max_width) {
  static constexpr std::string_view ellipsis = "…";
  const std::string_view text = laid.text();
  if (laid.width() <= max_width)
    return std::string(text);
  const Font font = laid.runs().empty() ? Font{} : laid.runs().front().font;
  // The x where the kept tail begins: a 200 px text, 100 px allowed and a 12 px ellipsis give 112.
  const float from =
      laid.width() - std::max(0.f, max_width - width(ellipsis, font, laid.font_size()));
  size_t cut = laid.index_for_x(0, from);
  // index_for_x rounds down, so the stop may lie left of `from` and the tail would be too wide.
  // Step past that character; 0.01 absorbs float error.
  if (cut < text.size() && laid.x_for_index(cut) < from - 0.01f)
    ++cut;
  // Skips UTF-8 continuation bytes, so the tail starts on a whole code point.
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80)
    ++cut;
  return std::string(ellipsis) + std::string(text.substr(std::min(cut, text.size())));
}

} // namespace gui
