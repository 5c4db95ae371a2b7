#include "app/dispatch/app_window.h"

#include "app/startup/recording_storage.h"
#include "gui/platform/platform.h"
#include "shell/attach_shell.h"

namespace selvor::testing {

void FakeShell::copy_generated_code(SelvorApp &app, gui::App &cx) {
  cx.platform().write_to_clipboard("curl https://api.example.com");
  set_status(app, "Copied generated code");
}

ProfileTree returning_home(ProfileTree tree) {
  tree.settings.onboarding_done = true;
  return tree;
}

AppWindow::AppWindow(ProfileTree tree) {
  register_selvor_actions();
  StartupEssentials essentials;
  essentials.profile = std::move(tree);
  AppServices services = default_app_services();
  services.storage = std::make_shared<RecordingStorage>();
  services.git = git;
  services.requests = requests;
  services.text_input = text;
  services.sidebar = sidebar;
  services.window_shell = shell;
  auto data = dir_.path() / "data";
  std::filesystem::create_directories(data);
  // The services hold shared pointers to the same fakes, so a test can still change their answers
  // after this.
  SelvorApp built =
      build_selvor_app(test_.app(), std::move(essentials), std::move(services), AppFiles{data});
  entity_ = test_.app().create<SelvorApp>(std::move(built));
  (void)entity_->update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  start_app_keymap(test_.app(), *entity_, data);
  window_.emplace(test_.open(*entity_, {1040, 720}));
  app().shell.root_focus.focus(window_->window());
  window_->draw();
}

AppWindow::Pressed AppWindow::press(const std::string &keys) {
  // Cleared first, so that a key that reaches nothing is not reported with the previous key's
  // action.
  app().last_input = {};
  EXPECT_TRUE(window_->keystrokes(keys)) << keys;
  window_->run_until_parked();
  const auto &l = app().last_input;
  return {l.action, l.operation, l.stage, l.stage_operation};
}

} // namespace selvor::testing
