#pragma once

#include "app/selvor_app.h"
#include "gui/element/div.h"
#include "shell/shell_colors.h"

#include <vector>

namespace selvor::ui {

// The first-run page: theme and keymap, then the import sources; fills the main area.
gui::AnyElement render_onboarding_page(SelvorApp &app, const ShellColors &c,
                                       gui::Context<SelvorApp> &cx);

// The pieces the settings page shares: the theme mode and cards and the base keymap bar.
gui::AnyElement theme_choices(const SelvorApp &app, const ShellColors &c,
                              const gui::WeakEntity<SelvorApp> &weak);
gui::AnyElement keymap_choices(const SelvorApp &app, const ShellColors &c,
                               const gui::WeakEntity<SelvorApp> &weak);

// Lays pieces out as equal columns with a 1 px rule between them.
gui::AnyElement equal_columns(std::vector<gui::AnyElement> pieces, gui::Hsla rule);

} // namespace selvor::ui
