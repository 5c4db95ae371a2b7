#pragma once

#include "domain/response/response_record.h"
#include "domain/response/text_matches.h"
#include "domain/response/visible_rows.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/panels/response_body_rows.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {
class Window;
}

namespace selvor::panels {
struct PanelsState;
}

namespace selvor::ui {

// What the Body and Headers content shows besides the panels' state, gathered by the caller.
struct ResponseBodyInputs {
  // The active tab's response, if any; it outlives the frame's drawing.
  const ResponseRecord *response = nullptr;
  bool headers = false; // the Headers tab, else the Body
  // The body is still arriving: the rows shimmer, with this phase, and have no gutter.
  bool loading = false;
  float phase = 0;
  std::shared_ptr<const VisibleRows> visible;
  std::shared_ptr<const std::vector<TextMatch>> matches;
  bool has_text = false; // the shown text is not empty: there is something to copy
  // The search bar, while it is open: its query, its field, the current match and whether a
  // large text is still being searched.
  std::string search_query;
  EditorHost search_field;
  std::optional<std::size_t> search_current;
  bool search_running = false;
  // The selection drag holds the pointer beyond the body: it scrolls frame by frame.
  bool autoscroll = false;
  // The rows' parts that are read from the app as the list asks for them, after the frame
  // was built: false once the app or its response is gone.
  std::function<bool(ResponseBodyRowInputs &, gui::Window &)> live_rows;
  // The scrollbar's fade as it stands this frame: 0 hidden, 1 shown.
  float scrollbar_opacity = 1;
  // The scrollbar's grab offset as it is now.
  std::function<std::optional<float>()> scrollbar_drag;
  // Changes the app without a redraw of its own: the listener notifies when something changed.
  shell::ViewUpdate quiet;
  // For a reader: the shown text, once it has all arrived, and the selection in it as (anchor,
  // head).
  std::shared_ptr<const std::function<std::string_view()>> text;
  std::optional<std::pair<std::size_t, std::size_t>> selection;
};

// The Body and Headers content of the response view: rows, search bar, copy button, and the
// no-response and failed states.
gui::AnyElement response_body(const panels::PanelsState &panels, const ResponseBodyInputs &in,
                              gui::Window &window, const ShellColors &c,
                              const shell::ViewUpdate &update);

} // namespace selvor::ui
