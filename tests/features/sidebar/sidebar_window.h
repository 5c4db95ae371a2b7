#pragma once

#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/idle_services.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace selvor::testing {

// The import as the open flow hands folders to it.
struct RecordingImport : IdleOnboarding {
  std::vector<std::filesystem::path> imported;
  void begin_import(SelvorApp &, const std::filesystem::path &folder) override {
    imported.push_back(folder);
  }
};

// A main window on the headless platform with the real sidebar and text input, recording
// storage and import; a copy of the shared fixtures to open.
class SidebarWindow {
public:
  SidebarWindow();
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  gui::TestApp &test() { return test_; }
  gui::TestWindow &window() { return *window_; }
  // Draws and runs foreground and background work until nothing is left.
  void settle();
  // A copy of ../shared/fixtures/opencollection/NAME ("" for the whole set).
  std::filesystem::path fixture_copy(const std::string &name = "");
  // A fresh folder under the temporary folder.
  std::filesystem::path folder(const std::string &name);
  // Answers the folder dialog with `folder` and runs OpenCollection to its end or its stop.
  void open(const std::filesystem::path &folder);
  // Clicks an element and settles.
  void click(const std::string &id);

  std::shared_ptr<RecordingStorage> storage = std::make_shared<RecordingStorage>();
  std::shared_ptr<RecordingImport> import = std::make_shared<RecordingImport>();

private:
  support::TempDir dir_;
  gui::TestApp test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  std::optional<gui::TestWindow> window_;
};

} // namespace selvor::testing
