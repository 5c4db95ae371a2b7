/*
 * Copies the persistent part of the layout state into its document, value by value, with no
 * clamping or rounding.
 */
#include "shell/layout_state.h"

#include "domain/documents/ui_document.h"

namespace selvor::layout {

// The pixel widths, `sync_panel_open` and a drag in progress are not carried over.
UiDocument ui_document_from(const LayoutState &s) {
  UiDocument ui;
  ui.sidebar_width = s.sidebar_width;
  ui.sidebar_collapsed = s.sidebar_collapsed;
  ui.code_panel_width = s.code_panel_width;
  ui.code_panel_open = s.code_panel_open;
  ui.env_panel_width = s.env_panel_width;
  ui.env_panel_open = s.env_panel_open;
  ui.sync_panel_width = s.sync_panel_width;
  ui.response_split_fraction = s.response_split_fraction;
  ui.response_hidden = s.response_hidden;
  return ui;
}

} // namespace selvor::layout
