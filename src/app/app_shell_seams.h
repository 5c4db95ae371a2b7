#pragma once

#include "app/shell/shell_seams.h"

namespace selvor {

struct SelvorApp;

// The shell's neighbours as the root object has them today.
class AppShellSeams final : public shell::CollectionStorageSeam,
                            public shell::TextInputSeam,
                            public shell::SidebarSeam,
                            public shell::ImportSeam,
                            public shell::SettingsSeam {
public:
  // Points the shell state of `app` at these seams; called before every use of the state.
  void attach(SelvorApp &app);

  void save_profile_tree() override;
  void open_project_picker() override;
  std::optional<std::string> text_input_for_field(FieldId field) const override;
  void open_collection_folder() override;
  void delete_collection(const std::string &collection_id) override;
  void unlink_collection(const std::string &collection_id) override;
  void cancel_collection_confirmation(bool unlink) override;
  void start_import() override;
  void activate_extensions_tab() override;
  void open_theme_selector() override;

private:
  SelvorApp *app_ = nullptr;
};

} // namespace selvor
