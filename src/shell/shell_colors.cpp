#include "shell/shell_colors.h"

#include "domain/themes/contrast.h"
#include "features/themes/themes.h"

#include <array>
#include <string_view>
#include <utility>

namespace selvor::ui {

const ShellColors &default_shell_colors() {
  static const ShellColors colors = shell_colors_of(fallback_theme_colors());
  return colors;
}

ShellColors shell_colors_of(const ThemeColors &t) {
  ShellColors c;
  c.background = theme_hsla(t.background);
  c.panel_background = theme_hsla(t.panel_background);
  c.title_bar_background = theme_hsla(t.title_bar_background);
  c.status_bar_background = theme_hsla(t.status_bar_background);
  c.elevated_surface_background = theme_hsla(t.elevated_surface_background);
  c.element_background = theme_hsla(t.element_background);
  c.element_hover = theme_hsla(t.element_hover);
  c.element_selected = theme_hsla(t.element_selected);
  c.element_active = theme_hsla(t.element_active);
  c.border = theme_hsla(t.border);
  c.border_variant = theme_hsla(t.border_variant);
  c.border_focused = theme_hsla(t.border_focused);
  c.text = theme_hsla(t.text);
  c.text_muted = theme_hsla(t.text_muted);
  c.text_placeholder = theme_hsla(t.text_placeholder);
  c.text_accent = theme_hsla(t.accent);
  c.info_background = theme_hsla(t.info_background);
  c.success = theme_hsla(t.success);
  c.warning = theme_hsla(t.warning);
  c.error = theme_hsla(t.error);
  c.info = theme_hsla(t.info);
  c.magenta = theme_hsla(t.magenta);
  c.created = theme_hsla(t.created);
  c.shadow = theme_hsla(t.shadow);
  const std::array syntax{t.syntax_property,    t.syntax_string,  t.syntax_number, t.syntax_keyword,
                          t.syntax_punctuation, t.syntax_comment, t.syntax_type,   t.syntax_title};
  for (std::size_t i = 0; i < syntax.size(); ++i)
    c.syntax[i] = theme_hsla(syntax[i]);
  // Text reads on every surface it is drawn on at 4.5:1; a theme's colour that does not is
  // moved towards its text colour just far enough. Status colours are read as text on their
  // own faint tint (a "200 OK" pill, a "2 failed" count) as well.
  const auto surfaces = text_surfaces(t);
  constexpr float readable = 4.5f;
  c.text = theme_hsla(readable_toward(t.text, t.text, surfaces, readable));
  const ThemeRgba text = theme_rgba(c.text.to_rgba());
  c.text_muted = theme_hsla(readable_toward(t.text_muted, text, surfaces, readable));
  // The placeholder grey is the window's quiet text too (the status bar's message, an inactive
  // tab's label, the hints under the editors), so it reads as text does; the theme's own value
  // stays in its colours.
  c.text_placeholder = theme_hsla(readable_toward(t.text_placeholder, text, surfaces, readable));
  c.text_accent = theme_hsla(readable_toward(t.accent, text, surfaces, readable));
  // The pills tint at 10 to 12 %; a little over 4.5, as the colour drawn is rounded to 8 bits.
  for (auto [out, colour] : {std::pair{&c.success, t.success}, std::pair{&c.warning, t.warning},
                             std::pair{&c.error, t.error}})
    *out = theme_hsla(readable_toward(colour, text, surfaces, readable + 0.1f, 0.12f));
  c.dark = t.appearance == ThemeAppearance::dark;
  return c;
}

} // namespace selvor::ui
