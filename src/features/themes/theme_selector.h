#pragma once

#include "features/themes/app_themes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// The positions of the themes the selector lists, in theme-list order: offered by name (when
// names are set) and, for a query, whose lower-cased name contains it.
std::vector<std::size_t> filter_theme_list(const SelvorApp &app);

// Opens the selector on the active theme with an empty query; `names` limits what it offers.
void open_theme_selector(SelvorApp &app, std::optional<std::vector<std::string>> names = {});
// Moves the highlight with wrap-around and previews that theme.
void move_theme_selection(SelvorApp &app, int delta);
// The pointer over a row previews its theme.
void hover_theme_row(SelvorApp &app, std::size_t theme);
// Keeps the highlighted theme, reports and saves it.
void confirm_theme_selection(SelvorApp &app);
// Puts the theme of the opening back.
void cancel_theme_selection(SelvorApp &app);
void close_theme_selector(SelvorApp &app);
// Before drawing: a highlight the query hides moves to the first match and is previewed.
void keep_theme_highlight_listed(SelvorApp &app);
// The settings page's buttons, through the theme services (nothing without them): the
// selector, and the Extensions tab.
void show_theme_selector(SelvorApp &app);
void show_theme_gallery(SelvorApp &app);
// The selector's Install Themes: the opening theme back, then the Extensions tab.
void leave_selector_for_gallery(SelvorApp &app);

// The selector's operations behind the theme services.
class ShellThemes : public AppThemes {
public:
  using AppThemes::AppThemes;
  void open_theme_selector(SelvorApp &app) override { shell::open_theme_selector(app); }
  void cancel_theme_selection(SelvorApp &app) override { shell::cancel_theme_selection(app); }
  void confirm_theme_selection(SelvorApp &app) override { shell::confirm_theme_selection(app); }
  void move_theme_highlight(SelvorApp &app, int delta) override {
    shell::move_theme_selection(app, delta);
  }
  std::optional<int> settings_sub_form(const SelvorApp &app) override;
  // The encryption page shows a step of its own, which Escape ends first.
  bool settings_form_operation_running(const SelvorApp &app) override;
  void cancel_settings_form_operation(SelvorApp &app) override;
};

} // namespace selvor::shell
