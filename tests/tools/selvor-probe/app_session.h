#pragma once

#include "app/selvor_app.h"
#include "gui/testing/test_app.h"
#include "support/process.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace probe {

// Selvor's own start-up on the headless platform with DIR as the data folder, run until the
// collections are installed.
class AppSession {
public:
  AppSession();
  ~AppSession();
  // False (with a message on stderr) when the start did not reach the main window.
  bool start(const std::filesystem::path &data_folder);
  selvor::SelvorApp &app() { return const_cast<selvor::SelvorApp &>(entity_->read()); }
  gui::TestWindow window() { return gui::TestWindow(test_, window_); }
  gui::TestApp &test() { return test_; }
  // (label, milliseconds) of the start-up trace, in the order written.
  std::vector<std::pair<std::string, double>> trace() const;

private:
  // The trace's folder outlives the app, which writes its last lines at shutdown.
  support::TempDir trace_folder_;
  std::filesystem::path trace_file_ = trace_folder_.path() / "startup-trace.log";
  gui::TestApp test_;
  std::optional<gui::Entity<selvor::SelvorApp>> entity_;
  gui::WindowId window_ = 0;
};

} // namespace probe
