#pragma once

#include "features/request/rows/rows_state.h"
#include "features/request/rows/template_field.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/panel_widths.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <optional>
#include <string>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

inline constexpr const char *url_placeholder =
    "https://api.example.com/v1/resource - or paste a curl command";

// What the request page shows besides the rows' state, gathered by the caller.
struct RequestPageInputs {
  // The active tab's method and URL.
  std::string method;
  std::string url;
  bool method_menu_open = false;
  // The main area's width: a narrow one gives the bar's room to the URL.
  float main_width = 0;
  // The active tab's send is in flight: the bar offers Cancel.
  bool sending = false;
  // The split's divider is being dragged; the response pane is hidden.
  bool split_dragging = false;
  bool response_hidden = false;
  layout::SplitHeights heights;
  // The URL field's inputs, its input already made, and the completion popup at its caret.
  TemplateFieldInputs url_field;
  std::function<std::optional<gui::AnyElement>()> url_completions;
  // What the page places and the caller draws, in this order: the request editor, then the
  // response view at its height.
  std::function<gui::AnyElement()> request_view;
  std::function<gui::AnyElement(float)> response_view;
  // Hands the split's measured height to the app without a redraw: it comes every frame, and
  // only a change redraws.
  shell::ViewUpdate measure;
};

// The request page drawn from its inputs: the request bar over the request/response split.
gui::AnyElement request_page(const rows::RowsState &rows, const RequestPageInputs &in,
                             const ShellColors &c, const shell::ViewUpdate &update);

// The active request tab's page.
gui::AnyElement render_request_page(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
