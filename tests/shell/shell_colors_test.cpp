// The window's text colours read on the surfaces they are drawn on, in every built-in theme.
#include "domain/themes/contrast.h"
#include "features/themes/app_themes.h"
#include "features/themes/themes.h"
#include "shell/shell_colors.h"
#include "shell/side_panels.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace selvor::testing {
namespace {

ThemeRgba rgba(const gui::Hsla &c) { return theme_rgba(c.to_rgba()); }

// Text, muted text, the placeholder grey (the status bar's message, an inactive tab's label,
// the hints under the editors) and the accent reach 4.5:1 on the window, panel, title bar,
// status bar and card backgrounds and on a control's face; the status colours reach it as text
// on their own faint tint ("200 OK", "2 failed"). One Light's muted grey and green and Gruvbox
// Dark's status bar read at 2.5 to 3.1:1; One Light's placeholder grey at 2.5 on its status
// bar and 2.7 on the sidebar's section switch.
TEST(ShellColors, TextReadsOnItsSurfacesInEveryBuiltInTheme) {
  support::TempDir dir;
  const ThemeList list = AppThemes(dir.path()).builtin_theme_families({});
  ASSERT_FALSE(list.entries.empty());
  for (const auto &theme : list.entries) {
    const ui::ShellColors c = ui::shell_colors_of(theme.colors);
    const std::vector<std::pair<const char *, ThemeRgba>> surfaces{
        {"background", rgba(c.background)},
        {"panel", rgba(c.panel_background)},
        {"title bar", rgba(c.title_bar_background)},
        {"status bar", rgba(c.status_bar_background)},
        {"card", rgba(c.elevated_surface_background)},
        {"control",
         composite_over(theme.colors.element_background, theme.colors.panel_background)}};
    for (const auto &[where, u] : surfaces) {
      for (const auto &[what, text] :
           {std::pair{"text", c.text}, std::pair{"muted", c.text_muted},
            std::pair{"placeholder", c.text_placeholder}, std::pair{"accent", c.text_accent}})
        EXPECT_GE(contrast_ratio(composite_over(rgba(text), u), u), 4.5f)
            << theme.name << ": " << what << " on " << where;
      for (const auto &[what, status] :
           {std::pair{"success", c.success}, std::pair{"warning", c.warning},
            std::pair{"error", c.error}}) {
        const ThemeRgba tint = composite_over(rgba(status.with_alpha(0.1f)), u);
        EXPECT_GE(contrast_ratio(rgba(status), tint), 4.5f)
            << theme.name << ": " << what << " on its tint over " << where;
      }
    }
  }
}

} // namespace
// A given alpha replaces the accent's own: a theme's translucent accent gives the same grip.
TEST(ShellColors, TheResizeGripTakesItsAlphaWhateverTheAccents) {
  for (const std::uint32_t accent : {0x74ade8ffu, 0x74ade880u}) {
    ui::ShellColors c;
    c.text_accent = gui::Hsla::from_rgba(accent);
    EXPECT_EQ(ui::resize_grip_colour(c), gui::Hsla::from_rgba(0x74ade8ffu).with_alpha(0.32f))
        << std::hex << accent;
  }
}

} // namespace selvor::testing
