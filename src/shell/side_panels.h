#pragma once

#include "app/selvor_app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <optional>
#include <string>

namespace selvor::ui {

// The right-hand panels and the left panel of the body row.
gui::AnyElement render_code_side_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);
gui::AnyElement render_env_side_panel(SelvorApp &app, gui::Window &window,
                                      gui::Context<SelvorApp> &cx, const ShellColors &c);

// The panels of subsystems that draw their own content keep their place, id and width here.
gui::AnyElement render_sidebar_slot(SelvorApp &app, gui::Window &window,
                                    gui::Context<SelvorApp> &cx, const ShellColors &c);
gui::AnyElement render_git_panel_slot(SelvorApp &app, gui::Window &window,
                                      gui::Context<SelvorApp> &cx, const ShellColors &c);
gui::AnyElement render_sync_panel_slot(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);
gui::AnyElement render_scripts_panel_slot(SelvorApp &app, gui::Window &window,
                                          gui::Context<SelvorApp> &cx, const ShellColors &c);

// The accent at alpha 0.32, whatever alpha the theme gives the accent: a handle's grip, and the
// copy button's border once copied.
gui::Hsla resize_grip_colour(const ShellColors &c);

// The 8 px handle across a panel's left border; a press starts the resize of `kind`.
gui::AnyElement resize_handle(const char *id, layout::PanelDragKind kind, const SelvorApp &app,
                              const gui::WeakEntity<SelvorApp> &weak, const ShellColors &c);

// The name of the active collection's selected environment, else of the selected workspace
// environment; none when neither is set.
std::optional<std::string> active_environment_name(const SelvorApp &app);

} // namespace selvor::ui
