#pragma once

#include "gui/element/div.h"
#include "input/field_colouring.h"
#include "input/field_id.h"
#include "input/text_input.h"

#include <functional>
#include <optional>
#include <string>

namespace selvor::input {

// How a multi-line field is laid out: Plain (framed, no wrap), Code (no frame, line numbers,
// wraps), Script (framed, wraps) and Prose (framed, wraps: a commit message is read whole).
enum class EditorMode : std::uint8_t { Plain = 0, Code = 1, Script = 2, Prose = 3 };

struct FieldViewArgs {
  FieldId field;
  std::optional<gui::Entity<TextInput>> input; // the field's hosted input
  bool focused = false;                        // the window's focused field is this one
  const FieldTheme *theme = nullptr;
  // Makes the field the window's focused field (the shell's focus_field).
  std::function<void(const FieldId &)> focus_field;
  // The completion list of a multi-line editor while it is open, hung at the caret; asked
  // only while the field is focused. The single-line frame holds its input alone.
  std::function<std::optional<gui::AnyElement>()> completions;
  // A field drawn without an input is edited by the root's model: its presses (click count and
  // window point) and the frame's bounds after layout go there.
  std::function<void(const FieldId &, int clicks, gui::Point)> press_at;
  std::function<void(const FieldId &, gui::Bounds)> drawn_at;
  // A single click in a multi-line editor other than the code panel, with the offset it put
  // the caret at: an unresolved placeholder there can be offered as a new variable.
  std::function<void(const FieldId &, size_t offset)> clicked_at;
  // What a reader calls the field (the label drawn beside it); its placeholder without one.
  std::string label;
};

// The colours of fields drawn without a theme of their own: those of the theme in use, which
// the root view sets before it draws the frame.
void set_default_field_theme(const FieldTheme &theme);

// The frame of a search box or form field around its input; a press focuses the field.
gui::Div single_line_field(const FieldViewArgs &args);

// A body, script, code or commit field: the frame by mode, the input configured for it
// (placeholder, wrap, line numbers) and its decorations.
gui::Div multiline_field(const FieldViewArgs &args, EditorMode mode, std::string_view placeholder,
                         const EditorDecorations &decorations);

} // namespace selvor::input
