#pragma once

#include "domain/json/value.h"
#include "domain/records/enum_text.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

enum class ThemeAppearance : std::uint8_t { light, dark };
SELVOR_ENUM_TEXTS(ThemeAppearance, "light", "dark");

enum class WindowBackground : std::uint8_t {
  opaque,
  transparent,
  blurred,
  mica_backdrop,
  mica_alt_backdrop
};
SELVOR_ENUM_TEXTS(WindowBackground, "opaque", "transparent", "blurred", "mica_backdrop",
                  "mica_alt_backdrop");

struct ThemeColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0xff;

  bool operator==(const ThemeColor &) const = default;
};

// Null or an absent key means not set.
struct PlayerColors {
  std::optional<JsonValue> cursor;
  std::optional<JsonValue> background;
  std::optional<JsonValue> selection;

  bool operator==(const PlayerColors &) const = default;
};

// Byte order of keys; dotted keys are single keys.
using ThemeColorTable = std::map<std::string, JsonValue, std::less<>>;

struct ThemeStyle {
  std::optional<WindowBackground> background_appearance;
  std::vector<JsonValue> accents;
  std::vector<PlayerColors> players;
  // Highlight name to style object, in file order.
  std::vector<JsonMember> syntax;
  ThemeColorTable colors;

  bool operator==(const ThemeStyle &) const = default;
};

struct ThemeRecord {
  std::string name;
  ThemeAppearance appearance = ThemeAppearance::light;
  ThemeStyle style;

  bool operator==(const ThemeRecord &) const = default;
};

// One theme family file.
struct ThemeFamily {
  std::string name;
  std::vector<ThemeRecord> themes;

  bool operator==(const ThemeFamily &) const = default;
};

// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa", surrounding white space trimmed.
std::optional<ThemeColor> parse_theme_color(std::string_view text);

// The key's value, when it is a string that parses as a colour.
std::optional<ThemeColor> theme_color_lookup(const ThemeColorTable &colors, std::string_view key);

// The `color` of the first candidate style that has a usable one.
std::optional<ThemeColor> lookup_theme_syntax_color(std::span<const std::string_view> candidates,
                                                    const std::vector<JsonMember> &syntax);

} // namespace selvor
