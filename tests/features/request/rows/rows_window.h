#pragma once

#include "app/selvor_app.h"
#include "gui/testing/test_app.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::testing {

// Counts the saves and cookie-jar writes the rows ask for.
struct RowsRecorder {
  int saves = 0;
  int jar_writes = 0;
};

// A window that draws the rows `build` makes from a root object of its own, so their
// presses reach that object as in the main window.
class RowsWindow {
public:
  using Build = std::function<std::vector<gui::AnyElement>(const SelvorApp &,
                                                           const gui::WeakEntity<SelvorApp> &)>;
  explicit RowsWindow(Build build, gui::Size size = {900, 600});

  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  gui::TestWindow &window() { return *window_; }
  gui::TestApp &test() { return test_; }
  gui::WeakEntity<SelvorApp> weak() const { return entity_->downgrade(); }
  // Draws a frame with what the test changed in the root object.
  void redraw();
  // Presses the element with the left button at its centre and draws the next frame.
  void press(const std::string &id);
  bool has(const std::string &id);
  std::string text(const std::string &id);

  std::shared_ptr<RowsRecorder> recorder = std::make_shared<RowsRecorder>();

private:
  gui::TestApp test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  std::optional<gui::TestWindow> window_;
};

// A request tab holding `request`, made active.
void open_request(SelvorApp &app, RequestState request);
const RequestState &active_request(const SelvorApp &app);

} // namespace selvor::testing
