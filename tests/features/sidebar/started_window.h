#pragma once

#include "app/selvor_app.h"
#include "gui/testing/test_app.h"
#include "support/process.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace selvor::testing {

// The program as started from a data folder, with its own storage, on the headless platform:
// what it saves lands in real files.
class StartedWindow {
public:
  StartedWindow();
  // Started on `data`, a folder of the caller's, in place of one of its own.
  explicit StartedWindow(std::filesystem::path data);
  ~StartedWindow();
  std::filesystem::path data() const { return data_; }
  // A copy of ../shared/fixtures/opencollection/NAME under the temporary folder.
  std::filesystem::path copy_of_fixture(const std::string &name);
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  gui::TestWindow window() { return gui::TestWindow(*test_, window_); }
  gui::TestApp &test() { return *test_; }

  // Starts on the data folder, onboarding done.
  void start();
  // Closes the window, which saves and waits for the writer, as quitting does.
  void stop();
  // Runs foreground work and draws until nothing is left.
  void settle();
  // Answers the folder dialog with `folder` and runs OpenCollection.
  void open(const std::filesystem::path &folder);
  void click(const std::string &id);
  void type(const std::string &text);
  // Types as a person does: a frame after each key.
  void type_by_key(const std::string &text);
  bool shown(const std::string &id);
  // Writes every queued save.
  void flush();

private:
  support::TempDir dir_;
  std::filesystem::path data_ = dir_.path() / "data";
  std::unique_ptr<gui::TestApp> test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  gui::WindowId window_ = 0;
};

} // namespace selvor::testing
