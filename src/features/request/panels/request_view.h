#pragma once

#include "domain/cookie/cookie_jar.h"
#include "domain/records/request.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/element/scroll_handle.h"
#include "input/bulk_edit_mode.h"
#include "shell/animation_state.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}
namespace selvor::panels {
struct PanelsState;
}

namespace selvor::ui {

// The switches of the request's Settings panel, in their order there.
enum class RequestSettingSwitch : std::uint8_t {
  follow_redirects,
  verify_ssl,
  encode_url,
  cookies
};

// What the request editor shows besides the panels' state, gathered by the caller.
struct RequestViewInputs {
  // The shown request; it outlives the frame's drawing.
  const RequestState *request = nullptr;
  // Whether a request tab is active (the badges count nothing without one) and its id.
  bool has_tab = false;
  std::string tab_id;
  std::size_t panel = 0; // the selected panel, Params (0) to Cookies (7)
  std::uint8_t script_tab = 0;
  std::uint8_t vars_tab = 0;
  RowInputs rows;
  RowFields fields;
  // The table edited as text, if any, its text and its editor.
  input::BulkTable bulk_table = input::BulkTable::none;
  std::string bulk_text;
  EditorHost bulk_editor;
  std::string max_redirects_text, timeout_text;
  bool cookies_enabled = true;
  const CookieList *cookies = nullptr;
  // The tab bar's underline, its scroll position.
  const shell::AnimationRecord *tab_indicator = nullptr;
  const gui::ScrollHandle *tabs_scroll = nullptr;
  // What the view places and the caller draws: the collection button at the bar's end, the
  // selected Body, Auth or Script panel, a Settings switch.
  std::function<gui::AnyElement()> collection_button;
  std::function<gui::AnyElement()> embedded_panel;
  std::function<gui::AnyElement(RequestSettingSwitch)> setting_switch;
  // Hands the frame's measurements to the app without a redraw: they come every frame, and
  // only a change redraws.
  shell::ViewUpdate measure;
};
// The request editor drawn from its inputs: its tab bar above the selected panel.
gui::AnyElement request_view(const panels::PanelsState &panels, const RequestViewInputs &in,
                             gui::Window &window, const ShellColors &c,
                             const shell::ViewUpdate &update);

// The request editor of the active tab.
gui::AnyElement render_request_view(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
