#pragma once

#include "app/shell/shell_seams.h"

namespace selvor {

struct SelvorApp;

// The shell's neighbours as the root object has them today.
class AppShellSeams final : public shell::CollectionStorageSeam, public shell::TextInputSeam {
public:
  // Points the shell state of `app` at these seams; called before every use of the state.
  void attach(SelvorApp &app);

  void save_profile_tree() override;
  void open_project_picker() override;
  std::optional<std::string> text_input_for_field(FieldId field) const override;

private:
  SelvorApp *app_ = nullptr;
};

} // namespace selvor
