/*
 * Declares the window shell's side of an interface through which other code, such as the code
 * panel's copy button, asks for shell actions without calling the shell's functions directly. The
 * class adds no fields: each method works on the app it is passed.
 */
#pragma once

#include "app/services/window_shell_services.h"

namespace selvor {

// The window shell's answers to the application core, where the shell has them.
class ShellWindowServices final : public WindowShellServices {
public:
  void save_request_to_collection(SelvorApp &app, const std::string &tab_id) override;
  void toggle_settings(SelvorApp &app) override;
  void toggle_code_panel(SelvorApp &app) override;
  void copy_generated_code(SelvorApp &app, gui::App &cx) override;
  void settings_navigate_back(SelvorApp &app) override;
  void cancel_pending_delete(SelvorApp &app) override;
  void confirm_pending_delete(SelvorApp &app) override;
  void confirm_workspace_switcher(SelvorApp &app) override;
  void move_workspace_highlight(SelvorApp &app, int delta) override;
  void apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) override;
  bool tab_is_modified(const SelvorApp &app, const std::string &tab_id) override;
};

} // namespace selvor
