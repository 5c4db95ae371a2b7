#pragma once

#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "gui/window/window.h"
#include "input/input_text_layout.h"

#include <memory>

namespace selvor::input {

class TextInput;

// Lays out and paints one field: highlights, line numbers, selection, text and caret; sizes
// itself by the field's mode, keeps the caret in view and leaves its layout in the field
// for hit tests and vertical moves.
class TextInputElement : public gui::Element {
public:
  explicit TextInputElement(gui::Entity<TextInput> input) : input_(std::move(input)) {}
  gui::layout::NodeId request_layout(gui::Window &window) override;
  void prepaint(gui::Point parent_origin, gui::Window &window) override;
  void paint(gui::Window &window) override;

private:
  static gui::layout::Extent measure(void *self, const gui::layout::MeasureQuery &q);
  void prepare(gui::Window &window);

  gui::Entity<TextInput> input_;
  gui::layout::NodeId node_ = gui::layout::no_node;
  gui::Bounds bounds_;
  gui::HitboxId hitbox_ = gui::no_hitbox;
  std::shared_ptr<InputTextLayout> layout_;
  gui::TextStyle style_;
  float rem_ = 16;
};

// Lays out the lines of `input` in view for a text area of `size` (scroll applied first).
std::shared_ptr<InputTextLayout> lay_out_input(TextInput &input, gui::TextSystem &ts,
                                               const gui::TextStyle &style, float rem,
                                               gui::Size text_area);

// Scrolls by a delta in pixels, within the text's extent; true when the offset changed.
bool scroll_by(TextInput &input, float dx, float dy);

} // namespace selvor::input
