// The theme views as the shell and the settings page call them: each gathers what its view
// shows from the app and draws nothing itself.
#include "app/selvor_app.h"
#include "features/settings/settings_views.h"
#include "features/themes/theme_section_view.h"
#include "features/themes/theme_selector.h"
#include "features/themes/theme_selector_view.h"
#include "features/themes/theme_services.h"
#include "shell/onboarding.h"
#include "shell/switcher_frame.h"

namespace selvor::ui {

ThemeSectionInputs theme_section_inputs(const SelvorApp &app) {
  const ThemeColors &t = theme_colors(app);
  return {t, shell::current_theme_name(app),
          app.themes.selected < app.themes.entries.size() && t.appearance == ThemeAppearance::dark};
}

gui::AnyElement render_theme_selector(RootFrame &f, gui::Window &) {
  SelvorApp *app = f.shell.app;
  if (!app)
    return {};
  shell::keep_theme_highlight_listed(*app);
  std::vector<ListedTheme> listed;
  for (std::size_t theme : shell::filter_theme_list(*app))
    listed.push_back({theme, app->themes.entries[theme].name});
  return render_theme_selector_view(
      app->shell.theme_selector, listed,
      switcher_search_row(f, FieldKind::ThemeSelectorSearch, false, 14), f.colors,
      frame_view_update(f));
}

} // namespace selvor::ui
