/*
 * Supplies built-in themes from embedded documents and folders, loads the user's themes, and
 * converts the colors in use for the gui. theme_palette and theme_is_light both start from
 * theme_colors, so they describe the same theme.
 */
#include "app/themes/app_themes.h"

#include "app/selvor_app.h"
#include "app/storage/data_root.h"
#include "assets/embedded_files.h"
#include "domain/themes/theme_folders.h"
#include "platform/environment.h"

namespace selvor {

// Each path keeps its own slot; a file that is not found leaves an empty view there rather than
// shifting the others.
std::array<std::string_view, 3> embedded_theme_documents() {
  std::array<std::string_view, 3> docs{};
  const char *paths[] = {"themes/ayu.json", "themes/gruvbox.json", "themes/one.json"};
  for (std::size_t i = 0; i < docs.size(); ++i)
    if (const auto *file = assets::find_embedded_file(paths[i]))
      docs[i] = file->bytes;
  return docs;
}

std::vector<std::filesystem::path> AppThemes::load_user_themes() {
  // A root set on the object wins over the general one. The `selvor::` qualifier picks the free
  // function; without it the name would find this member.
  return selvor::load_user_themes(data_root_.value_or(data_root()), [](const char *name) {
    return platform::environment_value(name);
  });
}

ThemeList AppThemes::builtin_theme_families(const std::vector<std::filesystem::path> &folders) {
  const auto docs = embedded_theme_documents();
  return selvor::builtin_theme_families(docs, folders);
}

gui::Hsla theme_hsla(ThemeRgba c) { return gui::Hsla::from_rgba(c.red, c.green, c.blue, c.alpha); }

// The values are filled in by position, so their order must follow the palette's fields.
ThemePalette theme_palette_of(const ThemeColors &c) {
  return ThemePalette{theme_hsla(c.background), theme_hsla(c.panel_background),
                      theme_hsla(c.border),     theme_hsla(c.text),
                      theme_hsla(c.text_muted), theme_hsla(c.accent),
                      theme_hsla(c.error)};
}

const ThemeColors &theme_colors(const SelvorApp &app) { return theme_colors_in_use(app.themes); }

ThemePalette theme_palette(const SelvorApp &app) { return theme_palette_of(theme_colors(app)); }

bool theme_is_light(const SelvorApp &app) {
  return theme_colors(app).appearance == ThemeAppearance::light;
}

} // namespace selvor
