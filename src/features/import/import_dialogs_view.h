#pragma once

#include "app/services/onboarding_services.h"
#include "gui/element/element.h"
#include "shell/root_frame.h"
#include "shell/view_update.h"

#include <cstdint>

namespace selvor::ui {

// The report of the last import, its list showing what `filter` selects; the tabs choose
// through `tab_update`.
gui::AnyElement render_import_report_card(const ImportReport &report, std::uint8_t filter,
                                          const ShellColors &c, const ShellUpdate &update,
                                          const shell::ViewUpdate &tab_update);
// The key prompt of the chosen encrypted Yaak workspaces.
gui::AnyElement render_yaak_key_card(RootFrame &f, const YaakImportChoice &choice);

// The same two, their inputs gathered from the app that the frame's shell state points at.
gui::AnyElement render_import_report(RootFrame &f, gui::Window &window);
gui::AnyElement render_yaak_key_prompt(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
