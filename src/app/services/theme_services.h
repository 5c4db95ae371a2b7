#pragma once

#include "gui/geometry/color.h"

#include <filesystem>
#include <string>
#include <vector>

namespace selvor {

// The colours the root view draws with.
struct ThemePalette {
  gui::Hsla background;
  gui::Hsla panel;
  gui::Hsla border;
  gui::Hsla text;
  gui::Hsla muted;
  gui::Hsla accent;
  gui::Hsla error;
};

struct ThemeEntry {
  std::string name;
  ThemePalette palette;
};

// The theme list with the chosen entry.
struct ThemeList {
  std::vector<ThemeEntry> themes;
  size_t chosen = 0;
};

inline constexpr std::string_view default_theme_name = "One Dark";

// What the application core needs of the settings and themes subsystem.
class ThemeServices {
public:
  virtual ~ThemeServices() = default;
  virtual std::vector<std::filesystem::path> load_user_themes() = 0;
  // The built-in families and the themes of the folders, "One Dark" chosen (else index 0).
  virtual ThemeList builtin_theme_families(const std::vector<std::filesystem::path> &folders) = 0;
  virtual ThemePalette default_theme_palette() = 0;
};

} // namespace selvor
