// The theme views as the shell and the settings page call them: each gathers what its view
// shows from the app and draws nothing itself.
#include "app/selvor_app.h"
#include "features/request/request_views.h"
#include "features/settings/settings_views.h"
#include "features/themes/app_themes.h"
#include "features/themes/extensions_page.h"
#include "features/themes/theme_section_view.h"
#include "features/themes/theme_selector.h"
#include "features/themes/theme_selector_view.h"
#include "features/themes/theme_services.h"
#include "features/themes/theme_watch.h"
#include "shell/field_text.h"
#include "shell/onboarding.h"
#include "shell/switcher_frame.h"

namespace selvor::ui {

// The dark flag is set only when a theme is selected and its colours are dark. With the index past
// the end, theme_colors gives the fallback colours and the flag stays false, whatever their
// appearance.
ThemeSectionInputs theme_section_inputs(const SelvorApp &app) {
  const ThemeColors &t = theme_colors(app);
  ThemeSectionInputs in{t,
                        shell::current_theme_name(app),
                        app.themes.selected < app.themes.entries.size() &&
                            t.appearance == ThemeAppearance::dark,
                        {},
                        {}};
  if (app.services.themes)
    in.themes_folder = app.services.themes->themes_folder().string();
  for (const std::string &line : app.themes.skipped)
    in.skipped.push_back(theme_skip_status(line));
  return in;
}

gui::AnyElement render_theme_selector(RootFrame &f, gui::Window &) {
  SelvorApp *app = f.shell.app;
  if (!app)
    return {};
  // This runs before the state and the list go to the view, so both are read as it leaves them.
  shell::keep_theme_highlight_listed(*app);
  std::vector<ListedTheme> listed;
  // Each row carries the theme's index in the full list, not its place among the matches: if the
  // filter yields 2 and 5, the rows hold 2 and 5.
  for (std::size_t theme : shell::filter_theme_list(*app))
    listed.push_back({theme, app->themes.entries[theme].name});
  return render_theme_selector_view(
      app->shell.theme_selector, listed,
      switcher_search_row(f, FieldKind::ThemeSelectorSearch, false, 14), f.colors,
      frame_view_update(f));
}

namespace {

// The registry's rows; another theme service shows no cards.
std::vector<ExtensionRow> extension_rows_of(const SelvorApp &a) {
  auto *registry = dynamic_cast<AppThemes *>(a.services.themes.get());
  return registry ? registry->extension_rows(a) : std::vector<ExtensionRow>{};
}

} // namespace

// The count is taken now, but the cards themselves come from a callback that the view gets with
// its inputs.
gui::AnyElement render_extensions_page(SelvorApp &app, gui::Window &, gui::Context<SelvorApp> &cx,
                                       const ShellColors &c) {
  ExtensionsPageInputs in;
  in.filter = app.layout.extensions_filter;
  const FieldId search = field(FieldKind::ThemeGallerySearch);
  in.search_text = shell::field_model_text(app, search).value_or("");
  in.search_field = template_field_inputs(app);
  host_template_field(app, cx, search, in.search_field);
  in.dark = !theme_is_light(app);
  in.count = extension_rows_of(app).size();
  // The fetch's state is asked for only when there is no row to show; otherwise `load` keeps its
  // default.
  if (in.count == 0)
    in.load = app.services.themes->gallery_load(app);
  in.scroll = app.layout.extension_cards_scroll;
  // The callback holds a weak handle, so it does not keep the app alive, and it returns nothing
  // once the app is gone. Each call reads the rows again, so the cards can differ from the count
  // above if the registry changed in between.
  in.cards = [weak = cx.weak_self()]() -> std::optional<ExtensionCards> {
    auto entity = weak.upgrade();
    if (!entity)
      return std::nullopt;
    const SelvorApp &a = entity->read();
    ExtensionCards cards{extension_rows_of(a), {}};
    for (const ExtensionRow &row : cards.rows)
      if (a.services.themes->extension_operation_running(a, row.id))
        cards.installing.insert(row.id);
    return cards;
  };
  return extensions_page_view(in, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
