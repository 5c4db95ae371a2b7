#pragma once

#include "gui/geometry/geometry.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace gui {
class Window;
}

namespace selvor {

struct SelvorApp;

// What the application core needs of the request and response panels and of the layout
// (the response body as the pointer meets it).
class RequestPanelsServices {
public:
  virtual ~RequestPanelsServices() = default;
  // On the response body's text (not while the panel is hidden, nor on its scrollbar).
  virtual bool point_in_response_body(const SelvorApp &app, gui::Point point) = 0;
  // The character offset of the body text under the point; none off the text.
  virtual std::optional<std::size_t> response_offset_at(SelvorApp &app, gui::Point point,
                                                        gui::Window &window) = 0;
  // Focuses the response body and starts a selection drag anchored at the offset.
  virtual void start_response_selection(SelvorApp &app, std::size_t anchor,
                                        gui::Window &window) = 0;
  // A double click: selects the word at the offset, and no drag follows.
  virtual void select_response_word(SelvorApp &, std::size_t) {}
  // Ends a response selection drag in progress; true when one was.
  virtual bool end_response_selection_drag(SelvorApp &app) = 0;
  // The pointer moved while a response selection drag is in progress: inside the rows'
  // viewport the selection runs from the anchor to the offset under it (empty when equal) and
  // the auto-scroll stops; above or below it the auto-scroll follows the pointer. False when
  // no such drag is in progress or nothing changed.
  virtual bool follow_response_drag(SelvorApp &app, gui::Point point, gui::Window &window) = 0;
  virtual std::optional<gui::Bounds> response_panel_bounds(const SelvorApp &app) = 0;
  virtual void focus_response_body(SelvorApp &app, gui::Window &window) = 0;
  virtual std::optional<std::string> response_selection_text(const SelvorApp &app) = 0;
  // The active response's error message or body; none without a response.
  virtual std::optional<std::string> active_response_copy_text(const SelvorApp &app) = 0;
  // A response selection drag is in progress.
  virtual bool response_selection_dragging(const SelvorApp &app) = 0;
  // The body rows' top and height in the window; none before they are laid out.
  virtual std::optional<std::pair<float, float>> response_body_viewport(const SelvorApp &app) = 0;
  // Moves the drag's head: the range from the press to `offset`, nothing while they are equal.
  virtual void extend_response_selection(SelvorApp &app, std::size_t offset) = 0;
  // Arms the auto-scroll at the pointer and takes one step; true when the body moved.
  virtual bool autoscroll_response_body(SelvorApp &app, gui::Point pointer) = 0;
};

} // namespace selvor
