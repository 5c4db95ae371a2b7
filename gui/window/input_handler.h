#pragma once

#include "gui/geometry/geometry.h"

#include <cstddef>
#include <optional>
#include <string>

namespace gui {

struct ClipboardItem;

// A range of UTF-16 code units.
struct Utf16Range {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const Utf16Range &, const Utf16Range &) = default;
};

struct Utf16Selection {
  Utf16Range range;
  bool reversed = false;
};

// The platform text-input interface: how typed, composed and pasted text reaches the focused
// input. Offsets here are UTF-16 code units; the implementation converts them.
class InputHandler {
public:
  virtual ~InputHandler() = default;
  virtual std::optional<Utf16Selection> utf16_selection(bool ignore_read_only) = 0;
  virtual std::optional<Utf16Range> utf16_marked_range() = 0;
  virtual std::optional<std::string> text_in_utf16_range(Utf16Range range,
                                                         Utf16Range &adjusted) = 0;
  virtual void commit_text(std::optional<Utf16Range> replace, const std::string &text) = 0;
  virtual void compose_text(std::optional<Utf16Range> replace, const std::string &text,
                            std::optional<Utf16Range> selected) = 0;
  virtual void end_composition() = 0;
  virtual void paste_item(const ClipboardItem &item) = 0;
  virtual std::optional<Bounds> utf16_range_bounds(Utf16Range range) = 0;
  virtual std::optional<size_t> utf16_index_at_point(Point point) = 0;
  virtual void select_utf16_range(Utf16Range range) = 0;
  virtual std::optional<Bounds> input_bounds() = 0;
  virtual size_t utf16_length() = 0;
  // Whether the input method may offer its own text services here; yes unless told.
  virtual bool allows_text_services() { return true; }
  virtual bool accepts_text() = 0;
  // Whether text may be inserted at the caret (asked like accepts_text).
  virtual bool accepts_insertion() { return accepts_text(); }
  // Whether the input's content is secret (masked); the input method then keeps no history.
  virtual bool is_sensitive() { return false; }
};

} // namespace gui
