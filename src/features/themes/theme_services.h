#pragma once

#include "domain/themes/theme_list.h"
#include "gui/geometry/color.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

// The few colours the sidebar draws with, taken from the theme in use.
struct ThemePalette {
  gui::Hsla background;
  gui::Hsla panel;
  gui::Hsla border;
  gui::Hsla text;
  gui::Hsla muted;
  gui::Hsla accent;
  gui::Hsla error;
};

gui::Hsla theme_hsla(ThemeRgba c);

// The colours of the selected theme, or the fallback colours when none is selected.
const ThemeColors &theme_colors(const SelvorApp &app);
bool theme_is_light(const SelvorApp &app);

// One card of the Extensions page: a gallery entry or an installed theme extension.
struct ExtensionCard {
  std::string id;
  std::string name;
  std::string author;
  std::string description;
  std::string repository_url;
  bool installed = false;
  bool upgradable = false;
  std::string version;
};

// Where the theme gallery's fetch stands.
enum class GalleryLoad : unsigned char { idle, loading, loaded, failed };

// What the application core needs of the settings and themes subsystem.
class ThemeServices {
public:
  virtual ~ThemeServices() = default;
  virtual std::vector<std::filesystem::path> user_theme_folders() = 0;
  // The built-in families and the themes of the folders, "One Dark" selected (else index 0).
  virtual ThemeList builtin_theme_families(const std::vector<std::filesystem::path> &folders) = 0;
  // The data folder's own themes folder, where a dropped theme file is read; empty when none.
  virtual std::filesystem::path themes_folder() const { return {}; }
  virtual void open_theme_selector(SelvorApp &app) = 0;
  virtual void cancel_theme_selection(SelvorApp &app) = 0;
  virtual void confirm_theme_selection(SelvorApp &app) = 0;
  virtual void move_theme_highlight(SelvorApp &app, int delta) = 0;
  virtual bool theme_gallery_shown(const SelvorApp &app) = 0;
  virtual void close_theme_gallery(SelvorApp &app) = 0;
  virtual void search_theme_gallery(SelvorApp &app) = 0;
  // The sub-form of the settings page that is open: 0 to 3, or none.
  virtual std::optional<int> settings_sub_form(const SelvorApp &app) = 0;
  virtual bool settings_form_operation_running(const SelvorApp &app) = 0;
  virtual void cancel_settings_form_operation(SelvorApp &app) = 0;
  // Shows the Extensions page (the theme gallery) in the main area.
  virtual void activate_extensions_tab(SelvorApp &app) = 0;

  // The Extensions page: the cards under the page's filter and search text, in order; the
  // gallery's fetch; whether an install, upgrade or removal runs for a card; and its button.
  virtual std::vector<ExtensionCard> visible_extension_cards(const SelvorApp &) { return {}; }
  virtual GalleryLoad gallery_load(const SelvorApp &) { return GalleryLoad::idle; }
  virtual bool extension_operation_running(const SelvorApp &, const std::string &id) {
    (void)id;
    return false;
  }
  virtual void press_extension_button(SelvorApp &, const std::string &id) { (void)id; }
};

} // namespace selvor
