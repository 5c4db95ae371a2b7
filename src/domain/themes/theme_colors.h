#pragma once

#include "domain/records/theme.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace selvor {

// One resolved colour, each channel in 0..1.
struct ThemeRgba {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
  bool operator==(const ThemeRgba &) const = default;
};

// 0xRRGGBBAA, each channel byte / 255.
constexpr ThemeRgba theme_rgba(std::uint32_t v) {
  return {static_cast<float>((v >> 24) & 0xff) / 255.f,
          static_cast<float>((v >> 16) & 0xff) / 255.f, static_cast<float>((v >> 8) & 0xff) / 255.f,
          static_cast<float>(v & 0xff) / 255.f};
}

inline constexpr std::size_t theme_color_count = 64;
inline constexpr std::size_t theme_accent_slots = 13;

// Every colour a view draws with, resolved once when the theme is loaded.
struct ThemeColors {
  ThemeRgba syntax_property, syntax_string, syntax_number, syntax_keyword, syntax_punctuation,
      syntax_comment, syntax_type, syntax_title, background, panel_background, title_bar_background,
      status_bar_background, elevated_surface_background, element_background, element_hover,
      element_selected, border, border_variant, border_focused, shadow, text, text_muted,
      text_placeholder, accent, accent_text, accent_surface, accent_selection,
      accent_selection_soft, accent_tint, success, warning, info, magenta, error, error_bright,
      vcs_added, vcs_modified, vcs_deleted, vcs_conflict, panel_focused_border, info_background,
      warning_border, warning_background, text_disabled, element_active, app_background,
      success_tint, success_tint_strong, warning_tint, warning_tint_strong, info_tint,
      info_tint_strong, magenta_tint, magenta_tint_strong, error_tint, error_tint_strong,
      vcs_word_added, vcs_word_deleted, line_number, created, modified, conflict,
      conflict_marker_ours, conflict_marker_theirs;
  std::array<ThemeRgba, theme_accent_slots> accents{};
  std::uint64_t accent_count = theme_accent_slots;
  WindowBackground background_appearance = WindowBackground::opaque;
  ThemeAppearance appearance = ThemeAppearance::light;

  // The colours, the accents and their count; the two appearances take no part.
  bool operator==(const ThemeColors &other) const;
};

// The named colours in record order, by name.
struct ThemeColorField {
  std::string_view name;
  ThemeRgba ThemeColors::*member;
};
const std::array<ThemeColorField, theme_color_count> &theme_color_fields();

struct ThemeEntry {
  std::string name;
  ThemeColors colors;
  // The theme file it was read from; empty for a built-in theme.
  std::string source;
};

// A theme resolved into its colours: every colour has its chain of keys and a default.
ThemeEntry resolve_theme(const ThemeRecord &theme);

// The colours used where no theme is selected.
const ThemeColors &fallback_theme_colors();

// "#rrggbbaa".
std::string theme_rgba_text(ThemeRgba c);

} // namespace selvor
