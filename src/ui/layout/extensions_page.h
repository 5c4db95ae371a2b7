#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "ui/shell/shell_colors.h"

#include <string>

namespace selvor::ui {

// The line the page shows when no card is listed.
std::string extensions_empty_message(layout::ExtensionsFilter filter, GalleryLoad load,
                                     bool searching);

// The Extensions page: title, search, filter chips, the "Themes" tag and the virtual list of
// extension cards (or the line saying why there are none).
gui::AnyElement render_extensions_page(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
