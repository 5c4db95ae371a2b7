/*
 * Declares the adapter between the window's input handler interface and a text field; it keeps no
 * text or selection of its own, only a weak reference to the field and the bounds its element had
 * when the handler was made.
 */
#pragma once

#include "gui/window/input_handler.h"
#include "input/text_input.h"

namespace selvor::input {

// Answers the platform's text-input interface for the focused field; registered by the
// field's element every frame. Offsets crossing it are UTF-16 code units.
class TextInputHandler final : public gui::InputHandler {
public:
  TextInputHandler(gui::WeakEntity<TextInput> input, gui::Bounds element_bounds)
      : input_(std::move(input)), bounds_(element_bounds) {}

  std::optional<gui::Utf16Selection> utf16_selection(bool ignore_read_only) override;
  std::optional<gui::Utf16Range> utf16_marked_range() override;
  std::optional<std::string> text_in_utf16_range(gui::Utf16Range range,
                                                 gui::Utf16Range &adjusted) override;
  void commit_text(std::optional<gui::Utf16Range> replace, const std::string &text) override;
  void compose_text(std::optional<gui::Utf16Range> replace, const std::string &text,
                    std::optional<gui::Utf16Range> selected) override;
  void end_composition() override;
  void paste_item(const gui::ClipboardItem &item) override;
  std::optional<gui::Bounds> utf16_range_bounds(gui::Utf16Range range) override;
  std::optional<size_t> utf16_index_at_point(gui::Point point) override;
  void select_utf16_range(gui::Utf16Range range) override;
  // Answered from the stored bounds without touching the field, so it works even after the field
  // is gone.
  std::optional<gui::Bounds> input_bounds() override { return bounds_; }
  size_t utf16_length() override;
  bool accepts_text() override;
  bool accepts_insertion() override { return accepts_text(); }
  bool is_sensitive() override { return false; }

private:
  // Runs fn on the field, or gives a default value if the field no longer exists. Defined in the
  // source file, where its callers are.
  template <class F> auto with(F fn);
  // Weak, so a registered handler does not keep a closed field alive.
  gui::WeakEntity<TextInput> input_;
  gui::Bounds bounds_;
};

} // namespace selvor::input
