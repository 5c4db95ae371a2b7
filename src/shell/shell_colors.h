#pragma once

#include "components/palette.h"
#include "domain/themes/theme_colors.h"

namespace selvor::ui {

using components::ShellColors;

// The fallback colours, used where no theme is selected.
const ShellColors &default_shell_colors();
// The colours of a resolved theme.
ShellColors shell_colors_of(const ThemeColors &colors);

} // namespace selvor::ui
