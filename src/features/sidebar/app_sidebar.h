/*
 * Gives the application core one interface to the sidebar, so the core needs no knowledge of the
 * functions behind it. The class holds no data of its own: what a call reads or changes is in the
 * app passed to it.
 */
#pragma once

#include "features/sidebar/sidebar_services.h"

namespace selvor {

// The sidebar, its collections and the environments, as the application core calls them.
class AppSidebar final : public SidebarServices {
public:
  void open_collection_folder(SelvorApp &app) override;
  void confirm_open_collection(SelvorApp &app) override;
  void cancel_open_collection(SelvorApp &app) override;
  void toggle_environment_panel(SelvorApp &app) override;
  void move_environment_highlight(SelvorApp &app, int delta) override;
  void confirm_environment_switcher(SelvorApp &app) override;
  bool begin_selected_rename(SelvorApp &app) override;
  bool begin_selected_collection_or_folder_rename(SelvorApp &app) override;
  void commit_rename(SelvorApp &app) override;
  // True when an open rename was ended, which tells the caller that the key was used.
  bool cancel_rename(SelvorApp &app) override;
  bool ask_delete_selected(SelvorApp &app) override;
  void delete_collection(SelvorApp &app, const std::string &id) override;
  // Acts only on a collection that is linked to a folder; otherwise the library stays as it is.
  void unlink_collection(SelvorApp &app, const std::string &id) override;
  void new_collection_action(SelvorApp &app) override;
  void move_collection_menu_highlight(SelvorApp &app, int delta) override;
  void move_project_highlight(SelvorApp &app, int delta) override;
  void confirm_collection_picker(SelvorApp &app) override;
  void close_shared_script_editor(SelvorApp &app) override;
  void dismiss_disk_conflict(SelvorApp &app) override;
  void delete_environment(SelvorApp &app, const std::string &id) override;
};

} // namespace selvor
