#pragma once

#include "components/palette.h"
#include "domain/themes/theme_colors.h"
#include "gui/element/div.h"
#include "shell/view_update.h"

#include <string>
#include <vector>

namespace selvor::ui {

// The theme in use as the block shows it: its colours, its name and whether it is dark.
struct ThemeSectionInputs {
  ThemeColors colors;
  std::string name;
  bool dark = false;
  // Where dropped theme files are read (empty: not said), and the status lines of the files
  // there that did not read.
  std::string themes_folder;
  std::vector<std::string> skipped;
};
ThemeSectionInputs theme_section_inputs(const SelvorApp &app);

// The Appearance section's theme block: a preview of the theme in use, its name and
// appearance, and the buttons that open the selector and the theme gallery.
gui::AnyElement render_theme_section(const ThemeSectionInputs &in, bool rows_follow,
                                     const components::ShellColors &c,
                                     const shell::ViewUpdate &update);

} // namespace selvor::ui
