#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gui {
class App;
}

namespace selvor {

struct SelvorApp;

// The editing operations on the focused field; each keeps the cursor inside the text and on
// character boundaries, and does nothing when no field is focused.
enum class FieldEdit {
  move_left,
  move_right,
  move_word_left,
  move_word_right,
  move_up,
  move_down,
  move_to_start,
  move_to_end,
  select_left,
  select_right,
  select_word_left,
  select_word_right,
  select_up,
  select_down,
  select_to_start,
  select_to_end,
  select_all,
  delete_back,
  delete_word_back,
  delete_forward,
  insert_text,
  undo,
  redo,
};

std::string_view field_edit_name(FieldEdit edit);

// What the application core needs of text input and editors.
class TextInputServices {
public:
  virtual ~TextInputServices() = default;
  // With SELVOR_INPUT_GALLERY set, opens the text-field gallery as a window of its own and
  // says so.
  virtual bool open_input_gallery_if_requested(gui::App &app) = 0;
  // `text` is what `insert_text` inserts.
  virtual void edit(SelvorApp &app, FieldEdit edit, std::string_view text = {}) = 0;
  virtual std::optional<std::string> selected_text(const SelvorApp &app) = 0;
  virtual void paste_clipboard(SelvorApp &app, gui::App &cx) = 0;
  // True when the focused field's own input element holds the window focus.
  virtual bool focused_field_self_handled(const SelvorApp &app) = 0;
  virtual void focus_body_search(SelvorApp &app) = 0;
  virtual void search_request_body(SelvorApp &app, bool backwards) = 0;
  virtual void refresh_template_completions(SelvorApp &app) = 0;
  // After the caret moved with no edit: an open list follows it, but only typing opens one.
  virtual void refresh_completions_after_caret_move(SelvorApp &app) {
    refresh_template_completions(app);
  }
  // The completion popups of the focused field: 0 template, 1 script, 2 the variable suggestion.
  virtual bool completion_open(const SelvorApp &app, int popup) = 0;
  virtual void move_completion(SelvorApp &app, int popup, int delta) = 0;
  virtual void accept_completion(SelvorApp &app, int popup) = 0;
  virtual void close_completion(SelvorApp &app, int popup) = 0;
  // Drops the focus; whether a field had it (false when none had, changing nothing but
  // closing a completion popup left open).
  virtual bool blur_focused_input(SelvorApp &app) = 0;
  // The current text of a field; none when the field keeps no text of its own.
  virtual std::optional<std::string> text_input_for_field(const SelvorApp &app, std::uint64_t kind,
                                                          std::uint64_t row) = 0;
};

} // namespace selvor
