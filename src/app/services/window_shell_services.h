#pragma once

#include "core/profile_tree.h"
#include "keymap/app_actions.h"

#include <string>

namespace gui {
class App;
class Window;
} // namespace gui

namespace selvor {

struct SelvorApp;

// What the application core needs of the window shell beyond its tab and focus functions
// (src/app/shell), which it calls directly.
class WindowShellServices {
public:
  virtual ~WindowShellServices() = default;
  virtual void save_request_to_collection(SelvorApp &app, const std::string &tab_id) = 0;
  virtual void toggle_code_panel(SelvorApp &app) = 0;
  virtual void toggle_settings(SelvorApp &app) = 0;
  virtual void copy_generated_code(SelvorApp &app, gui::App &cx) = 0;
  virtual void confirm_workspace_switcher(SelvorApp &app) = 0;
  virtual void move_workspace_highlight(SelvorApp &app, int delta) = 0;
  virtual void confirm_pending_delete(SelvorApp &app) = 0;
  virtual void cancel_pending_delete(SelvorApp &app) = 0;
  virtual void settings_navigate_back(SelvorApp &app) = 0;
  // Puts a loaded workspace's session and data into the root object.
  virtual void apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) = 0;
  // Whether the tab's edits differ from its saved request.
  virtual bool tab_is_modified(const SelvorApp &app, const std::string &tab_id) = 0;
};

} // namespace selvor
