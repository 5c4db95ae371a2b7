#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include "features/sync/sync_panel_frame.h"

#include <optional>
#include <string>
#include <string_view>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The sync side panel: tabs, branch list or scope with its pending changes, the choice cards,
// the status line, the repository bar and its second row, and the resize handle.
gui::AnyElement render_sync_side_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

// What the settings page shows of the sync views: the repository form once Connect… or Change
// URL opened it, and the card of the sync's waiting steps; none when neither is up.
std::optional<gui::AnyElement> render_sync_prompt_card(SelvorApp &app, gui::Window &window,
                                                       gui::Context<SelvorApp> &cx,
                                                       const ShellColors &c);

} // namespace selvor::ui
