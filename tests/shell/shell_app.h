/*
 * Runs the application's real root object in a simulated window, for tests that edit text fields.
 * Building a ShellApp attaches the shell, opens one request tab with a known URL and draws a first
 * frame; a test then fetches a field's input with input_of and types or pastes into it.
 */
#pragma once

#include "app/selvor_app.h"
#include "app/services/empty_script_packages.h"
#include "app/text_input/app_text_input.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "shell/attach_shell.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"
#include "tests/app/startup/recording_storage.h"

namespace selvor::testing {

using input::TextInput;

// The real text input and root view over one root object, saves recorded.
struct ShellApp {
  // The order matters: the entity's initialiser uses both test and storage, and the window needs
  // the entity.
  gui::TestApp test;
  std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
  gui::Entity<SelvorApp> entity = [this] {
    register_selvor_actions();
    SelvorApp a;
    a.services = default_app_services();
    // Replaces the default storage before the object is created, so saves go to the recorder that
    // the test can inspect.
    a.services.storage = storage;
    return test.app().create<SelvorApp>(std::move(a));
  }();
  gui::TestWindow window = test.open(entity, {1040, 720});

  ShellApp() {
    (void)entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
      // The shell is attached before the first tab is opened in it.
      attach_shell(a);
      shell::new_request_tab(a.shell);
      a.shell.tabs.request_tabs.back().request.url = "https://one.test";
    });
    window.draw();
  }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity.read()); }
  AppTextInput &inputs() { return *app_text_input(app()); }
  gui::Entity<TextInput> input_of(FieldId f) {
    std::optional<gui::Entity<TextInput>> in;
    (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      in = shell::hosted_field_input(a, cx, f);
    });
    // The field must have a hosted input; an empty result is not handled here.
    return *in;
  }
  void type_into(gui::Entity<TextInput> &in, std::string_view text) {
    (void)in.update([&](TextInput &t, TextInput::Cx &cx) {
      // An empty range at the end of the text, so this appends wherever the cursor is.
      t.replace_range_recorded(t.text.size(), t.text.size(), text, cx);
    });
    test.run_until_parked();
  }
  void paste_into(gui::Entity<TextInput> &in, std::string_view text) {
    (void)in.update([&](TextInput &t, TextInput::Cx &cx) { t.paste_text(text, cx); });
    test.run_until_parked();
  }
};

// The active environment "Dev" (id "e1"), whose "host" is "api.test": the placeholders of the
// editor tests resolve through it.
inline void activate_dev_environment(SelvorApp &app) {
  EnvVar host;
  host.key = "host";
  host.value = "api.test";
  Environment env;
  env.id = "e1";
  env.name = "Dev";
  env.variables = {host};
  // Replaces the whole list, so environments set up earlier are gone.
  app.environments = {env};
  app.active_environment_id = "e1";
}

} // namespace selvor::testing
