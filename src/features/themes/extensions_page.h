#pragma once

#include "features/request/request_views.h"
#include "features/themes/gallery_state.h"
#include "features/themes/theme_services.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/element/scroll_handle.h"
#include "shell/layout_state.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor::ui {

// How a filter segment is drawn: the chosen one on the accent tint, which darkens on hover
// (more in a dark theme), the others on no fill with the hover fill; a divider on the right
// of each but the last.
struct FilterSegmentLook {
  std::optional<gui::Hsla> background;
  gui::Hsla text;
  gui::Hsla hover;
  bool right_divider = false;
};
FilterSegmentLook filter_segment_look(std::size_t position, std::size_t last, bool chosen,
                                      bool dark, const ShellColors &c);

// The segments "All", "Installed", "Not Installed" (ids extensions-filter-N), the dividers in
// `rule`. A press chooses the filter and sends the card list back to its top.
std::vector<gui::AnyElement> extensions_filter_tabs(layout::ExtensionsFilter chosen,
                                                    std::size_t last, gui::Hsla rule, bool dark,
                                                    const ShellColors &c,
                                                    const shell::ViewUpdate &update);

// The line the page shows when no card is listed.
std::string extensions_empty_message(layout::ExtensionsFilter filter, GalleryLoad load,
                                     bool searching);

// The cards the list shows, and the ids whose install or removal runs.
struct ExtensionCards {
  std::vector<ExtensionRow> rows;
  std::set<std::string> installing;
};

// What the page shows, gathered by its caller: the filter, the search field's text and inputs
// (hosted by the caller), the number of cards now and the gallery's state.
struct ExtensionsPageInputs {
  layout::ExtensionsFilter filter = layout::ExtensionsFilter::all;
  std::string search_text;
  TemplateFieldInputs search_field;
  bool dark = false;
  std::size_t count = 0;
  GalleryLoad load = GalleryLoad::idle;
  gui::ScrollHandle scroll;
  // The cards as they stand when the list draws its rows; none once the window is gone.
  std::function<std::optional<ExtensionCards>()> cards;
};

// The Extensions page: title, search, filter chips, the "Themes" tag and the virtual list of
// extension cards (or the line saying why there are none).
gui::AnyElement extensions_page_view(const ExtensionsPageInputs &in, const ShellColors &c,
                                     const shell::ViewUpdate &update);
// The same, read from the app.
gui::AnyElement render_extensions_page(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
