#pragma once

#include "features/themes/gallery_state.h"
#include "features/themes/theme_services.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::layout {
enum class ExtensionsFilter : unsigned char;
}

namespace selvor {

// The three theme families built into the program, in load order; an absent one is empty.
std::array<std::string_view, 3> embedded_theme_documents();

// A built-in theme's text, placeholder and syntax colours moved towards its text colour
// just far enough to read at 4.5:1 on each of its surfaces.
void make_theme_text_readable(ThemeColors &t);

// The theme registry: the embedded families and the user's theme folders.
class AppThemes : public ThemeServices {
public:
  // Without a data root, the program's own is used.
  explicit AppThemes(std::optional<std::filesystem::path> data_root = std::nullopt)
      : data_root_(std::move(data_root)) {}

  std::vector<std::filesystem::path> user_theme_folders() override;
  ThemeList builtin_theme_families(const std::vector<std::filesystem::path> &folders) override;

  void open_theme_selector(SelvorApp &) override {}
  void cancel_theme_selection(SelvorApp &) override {}
  void confirm_theme_selection(SelvorApp &) override {}
  void move_theme_highlight(SelvorApp &, int) override {}
  bool theme_gallery_shown(const SelvorApp &app) override;
  void close_theme_gallery(SelvorApp &app) override;
  void search_theme_gallery(SelvorApp &app) override;
  std::optional<int> settings_sub_form(const SelvorApp &) override { return std::nullopt; }
  bool settings_form_operation_running(const SelvorApp &) override { return false; }
  void cancel_settings_form_operation(SelvorApp &) override {}
  void activate_extensions_tab(SelvorApp &app) override;
  std::vector<ExtensionCard> visible_extension_cards(const SelvorApp &app) override;
  GalleryLoad gallery_load(const SelvorApp &app) override;
  bool extension_operation_running(const SelvorApp &app, const std::string &id) override;
  // A card's one button: Install when not installed, else Uninstall.
  void press_extension_button(SelvorApp &app, const std::string &id) override;

  // The Extensions page's rows and the cards' own buttons.
  virtual std::vector<ExtensionRow> extension_rows(const SelvorApp &app);
  virtual void install_gallery_extension(SelvorApp &app, const std::string &id);
  virtual void uninstall_gallery_extension(SelvorApp &app, const std::string &id);
  GalleryState &gallery() { return gallery_; }
  const GalleryState &gallery() const { return gallery_; }

  // The data root's "themes" folder, where gallery extensions are installed.
  std::filesystem::path themes_folder() const;

private:
  std::optional<std::filesystem::path> data_root_;
  GalleryState gallery_;
};

// The Extensions page's presses. A card's Install or Upgrade, and its Uninstall, through the
// registry (nothing under another theme service); a filter segment, which sends the cards
// back to their top.
void install_card_extension(SelvorApp &app, const std::string &id);
void uninstall_card_extension(SelvorApp &app, const std::string &id);
void choose_extensions_filter(SelvorApp &app, layout::ExtensionsFilter filter);

} // namespace selvor
