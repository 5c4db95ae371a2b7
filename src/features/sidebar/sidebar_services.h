#pragma once

#include <string>

namespace selvor {

struct SelvorApp;

// What the application core needs of the sidebar, its collections and the environments.
class SidebarServices {
public:
  virtual ~SidebarServices() = default;
  virtual void open_collection_folder(SelvorApp &app) = 0;
  virtual void confirm_open_collection(SelvorApp &app) = 0;
  virtual void cancel_open_collection(SelvorApp &app) = 0;
  virtual void toggle_environment_panel(SelvorApp &app) = 0;
  virtual void move_environment_highlight(SelvorApp &app, int delta) = 0;
  virtual void confirm_environment_switcher(SelvorApp &app) = 0;
  // Renames of the selected item; false when nothing is selected.
  virtual bool begin_selected_rename(SelvorApp &app) = 0;
  virtual bool begin_selected_collection_or_folder_rename(SelvorApp &app) = 0;
  virtual void commit_rename(SelvorApp &app) = 0;
  virtual bool cancel_rename(SelvorApp &app) = 0;
  virtual bool ask_delete_selected(SelvorApp &app) = 0;
  virtual void delete_collection(SelvorApp &app, const std::string &id) = 0;
  virtual void unlink_collection(SelvorApp &app, const std::string &id) = 0;
  virtual void new_collection_action(SelvorApp &app) = 0;
  // Up and Down in the collection picker's search field.
  virtual void move_collection_menu_highlight(SelvorApp &app, int delta) = 0;
  virtual void move_project_highlight(SelvorApp &app, int delta) = 0;
  virtual void confirm_collection_picker(SelvorApp &app) = 0;
  virtual void close_shared_script_editor(SelvorApp &app) = 0;
  virtual void dismiss_disk_conflict(SelvorApp &app) = 0;
  // Removes the environment of that name from the collection and Global tiers.
  // By id: another tier's environment of the same name stays.
  virtual void delete_environment(SelvorApp &app, const std::string &id) = 0;
};

} // namespace selvor
