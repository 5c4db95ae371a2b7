#pragma once

#include "app/services/app_services.h"
#include "features/sync/sync_panel_frame.h"
#include "features/sync/sync_panel_services.h"
#include "gui/element/div.h"
#include "shell/app_handle.h"
#include "shell/shell_colors.h"

#include <functional>
#include <string>

namespace selvor::ui::sync_panel {

// What every part of one frame of the panel reads.
struct Frame {
  SelvorApp &app;
  gui::Window &window;
  gui::Context<SelvorApp> &cx;
  const SyncPanelView &v;
  const ShellColors &c;
  AppHandle weak;
  // The same, for the parts that take nothing else.
  PanelFrame p;
};

// The sync's operations and the panel's own, on the live root object.
inline GitSyncServices &sync(SelvorApp &a) { return *a.services.git_sync; }
inline SyncPanelServices &ops(SelvorApp &a) { return *a.services.sync_panel; }

// A press listener: stops the press and runs `fn(app, cx, window)`.
template <class F> auto press(const Frame &f, F fn) { return on_left_press(f.weak, std::move(fn)); }

gui::AnyElement connect_form(const Frame &f);
// None for a step without a card.
std::optional<gui::AnyElement> prompt_card(const Frame &f);

} // namespace selvor::ui::sync_panel
