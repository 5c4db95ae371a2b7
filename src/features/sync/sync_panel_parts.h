#pragma once

#include "app/services/app_services.h"
#include "features/sync/sync_panel_frame.h"
#include "features/sync/sync_panel_services.h"
#include "gui/element/div.h"
#include "shell/shell_colors.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::ui::sync_panel {

// What the forms read of the window besides the panel's view, gathered by the caller.
struct SyncFormInputs {
  // The repository URL's text, and whether its field has the focus.
  std::string url_text;
  bool url_focused = false;
  // The URL's and git question's fields, built where the forms place them: each hosts a field
  // of the window.
  std::function<gui::Div(std::string_view placeholder)> url_field, secret_field;
  // Aims the Connect / Create highlight at the chosen segment as measured; whether it moved.
  std::function<bool(SyncConnectMode, SyncModePlace, gui::Instant)> aim_mode_highlight;
};

// What every part of one frame of the panel reads.
struct Frame {
  gui::Window &window;
  const SyncPanelView &v;
  const ShellColors &c;
  const SyncFormInputs &in;
  // The same, for the parts that take nothing else.
  PanelFrame p;
};

// The sync's operations and the panel's own, on the live root object.
GitSyncServices &sync(SelvorApp &a);
SyncPanelServices &ops(SelvorApp &a);

template <class F> auto press(const Frame &f, F fn) { return press(f.p, std::move(fn)); }

gui::AnyElement connect_form(const Frame &f);
// None for a step without a card.
std::optional<gui::AnyElement> prompt_card(const Frame &f);

// What the side panel reads besides its frame.
struct SidePanelInputs {
  float width = 0;
  // A menu of the panel is open: its entries take the keys.
  bool selector_open = false;
  // The settings page draws the form itself; the encryption dialog shows the message itself.
  bool settings_open = false;
  bool dialog_shown = false;
  std::function<gui::AnyElement()> resize_handle;
};
// The panel: tabs, branch list or scope with its pending changes, the choice cards, the status
// line, the repository bar and its second row, and the resize handle.
gui::AnyElement side_panel_view(const Frame &f, const SidePanelInputs &in);
// The settings page's card: the repository form once it is open and the waiting step's card;
// none when neither is up.
std::optional<gui::AnyElement> prompt_card_view(const Frame &f);

} // namespace selvor::ui::sync_panel
