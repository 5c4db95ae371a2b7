#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

inline constexpr const char *url_placeholder =
    "https://api.example.com/v1/resource - or paste a curl command";

// The active request tab's page: the request bar over the request/response split.
gui::AnyElement render_request_page(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
