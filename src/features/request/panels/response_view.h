#pragma once

#include "domain/records/request_settings.h"
#include "domain/records/session_tab.h"
#include "domain/response/response_record.h"
#include "features/request/panels/response_body_view.h"
#include "features/request/rows/response_example_row.h"
#include "features/request/rows/rows_state.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/exec/clock.h"
#include "shell/animation_state.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}
namespace selvor::panels {
struct PanelsState;
}
namespace selvor::send {
struct ResponsePulse;
}

namespace selvor::ui {

// What the response view shows besides the panels' state, gathered by the caller.
struct ResponseViewInputs {
  // The active tab's response, if any; it and the examples outlive the frame's drawing.
  const ResponseRecord *response = nullptr;
  ResponsePanelTab tab = ResponsePanelTab::body;
  std::string tab_id; // the active request tab's
  // The tab's request has tests or assertions of its own: a failed send left them unrun.
  bool has_checks = false;
  // Its send is in flight; since when its response arrives.
  bool sending = false;
  std::optional<gui::Instant> started_at;
  bool animate = true;
  // The last response's arrival, when it was this tab's: its pulse may still show.
  const send::ResponsePulse *pulse = nullptr;
  const shell::AnimationRecord *tab_indicator = nullptr;
  const std::vector<ResponseExample> *examples = nullptr;
  const rows::RowsState *rows = nullptr; // the example rows' state
  // The Body and Headers content; filled while one of them is the shown tab.
  ResponseBodyInputs body;
  // Changes the app without a redraw of its own: the listener notifies when something changed.
  shell::ViewUpdate quiet;
};

// The response half of the main window drawn from its inputs: tab strip, status area and the
// selected tab.
gui::AnyElement response_view(const panels::PanelsState &panels, const ResponseViewInputs &in,
                              gui::Window &window, const ShellColors &c,
                              const shell::ViewUpdate &update, gui::layout::Length panel_size);

// The response view of the window's active request tab.
gui::AnyElement render_response_view(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c,
                                     gui::layout::Length panel_size);

// The status pill's text, wrapper id and colours: the send's progress, else the response's
// outcome.
struct StatusPill {
  std::string text;
  std::string id;
  gui::Hsla color;
  gui::Hsla background;
};
StatusPill response_status_pill(const ResponseRecord *response, bool sending, bool arriving,
                                const ShellColors &c);

} // namespace selvor::ui
