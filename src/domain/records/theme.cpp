/*
 * Turns theme text into colours. Both lookups end in parse_theme_color and treat a missing,
 * non-text or malformed value as no colour, not as an error. The syntax lookup goes on to the next
 * candidate after such a value.
 */
#include "domain/records/theme.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"

namespace selvor {

std::optional<ThemeColor> parse_theme_color(std::string_view text) {
  text = trim_unicode(text);
  if (text.empty() || text.front() != '#')
    return std::nullopt;
  text.remove_prefix(1);
  const std::size_t n = text.size();
  // The long forms have even lengths, which keeps the index 2 * i + 1 below in range.
  if (n != 3 && n != 4 && n != 6 && n != 8)
    return std::nullopt;
  // Alpha starts opaque and is overwritten only by forms with 4 or 8 digits.
  std::uint8_t channels[4] = {0, 0, 0, 0xff};
  const bool short_form = n <= 4;
  const std::size_t count = short_form ? n : n / 2;
  for (std::size_t i = 0; i < count; ++i) {
    int value = 0;
    if (short_form) {
      const int d = hex_digit_value(text[i]);
      if (d < 0)
        return std::nullopt;
      // Doubles the digit: 8 gives 136, which is 0x88, and f gives 255.
      value = d * 17;
    } else {
      const int hi = hex_digit_value(text[2 * i]);
      const int lo = hex_digit_value(text[2 * i + 1]);
      if (hi < 0 || lo < 0)
        return std::nullopt;
      value = hi * 16 + lo;
    }
    channels[i] = static_cast<std::uint8_t>(value);
  }
  return ThemeColor{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<ThemeColor> theme_color_lookup(const ThemeColorTable &colors, std::string_view key) {
  auto found = colors.find(key);
  if (found == colors.end() || !found->second.is_string())
    return std::nullopt;
  return parse_theme_color(found->second.text());
}

std::optional<ThemeColor> lookup_theme_syntax_color(std::span<const std::string_view> candidates,
                                                    const std::vector<JsonMember> &syntax) {
  for (std::string_view name : candidates) {
    const JsonValue *style = nullptr;
    // Runs to the end without a break, so the last of several members with the same name counts.
    for (const JsonMember &member : syntax)
      if (member.name == name)
        style = &member.value;
    if (style == nullptr || !style->is_object())
      continue;
    const JsonValue *color = style->find("color");
    if (color == nullptr || !color->is_string())
      continue;
    if (auto parsed = parse_theme_color(color->text()))
      return parsed;
  }
  return std::nullopt;
}

} // namespace selvor
