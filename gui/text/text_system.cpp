#include "gui/text/text_system.h"

#include "gui/text/utf.h"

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
  if (width(text, font, font_size) <= max_width)
    return std::string(text);
  static constexpr std::string_view ellipsis = "…";
  TextRun run;
  run.len = text.size();
  run.font = font;
  TextParams params;
  params.font_size = params.line_height = font_size;
  auto l = layout(text, {run}, params);
  float room = max_width - width(ellipsis, font, font_size);
  size_t cut = room > 0 ? l->index_for_x(0, room) : 0;
  return std::string(text.substr(0, floor_char_boundary(text, cut))) + std::string(ellipsis);
}

} // namespace gui
