#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/element/text.h"
#include "gui/exec/clock.h"
#include "gui/geometry/color.h"
#include "gui/window/focus_handle.h"
#include "input/line_index.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor::input {

class BlinkManager;
class JavaScriptColours;
struct InputTextLayout;

enum class InputMode : std::uint8_t { single_line, auto_height, full };
std::string_view input_mode_name(InputMode mode);

struct SelectionState {
  std::optional<float> preferred_x;
  size_t start = 0;
  size_t end = 0;
  bool reversed = false;
  friend bool operator==(const SelectionState &, const SelectionState &) = default;
};

struct UndoEdit {
  size_t offset = 0;
  std::string removed;
  std::string inserted;
};

struct UndoGroup {
  std::vector<UndoEdit> edits;
  SelectionState selection_before;
  SelectionState selection_after;
  gui::Instant last_edit_at;
  bool closed = false;
};

// One edit of a batch: a range of the text before the batch and its replacement.
struct RangeEdit {
  size_t start = 0;
  size_t end = 0;
  std::string text;
};

struct StyledRange {
  size_t start = 0;
  size_t end = 0;
  gui::HighlightStyle style;
  friend bool operator==(const StyledRange &a, const StyledRange &b);
};

struct LineHighlight {
  size_t line = 0;
  gui::Hsla color;
  friend bool operator==(const LineHighlight &a, const LineHighlight &b);
};

// The colours a field paints with; the owner refreshes them from the theme.
struct InputColors {
  std::optional<gui::Hsla> text;
  std::optional<gui::Hsla> caret;
  gui::Hsla placeholder = gui::hsla(0, 0, 0.55f, 1);
  gui::Hsla selection = gui::hsla(0.58f, 0.7f, 0.5f, 0.35f);
  friend bool operator==(const InputColors &a, const InputColors &b);
};

// What a field tells its owner.
enum class TextInputEventKind : std::uint8_t {
  changed,           // the user edited the text
  selection_changed, // the user moved the caret or the selection (also after every edit)
  pasted,            // a paste the field did not insert (report_pastes)
  focused,
  blurred,
};
struct TextInputEvent {
  TextInputEventKind kind;
  std::string text; // the pasted text
};

enum class DragUnit : std::uint8_t { character, word, line, all };

struct TextInputOptions {
  InputMode mode = InputMode::single_line;
  std::optional<uint32_t> max_lines; // auto_height only
  std::string placeholder;
  std::string text;
  InputColors colors;
};

// The system's text field: the one copy of a field's text, its selection, composition and
// undo history, its options and what its element keeps between frames. Offsets are UTF-8
// bytes on character boundaries; UTF-16 appears only at the platform interface.
class TextInput {
public:
  using Cx = gui::Context<TextInput>;

  // Text and selection.
  std::string text;
  LineIndex line_index;              // kept in step with `text` by every splice
  size_t sel_start = 0, sel_end = 0; // selected_range, start <= end
  bool selection_reversed = false;   // the caret is at sel_start
  std::optional<float> preferred_x;
  std::optional<std::pair<size_t, size_t>> marked_range;
  bool composing = false;

  // History.
  std::vector<UndoGroup> undo_stack;
  std::vector<UndoGroup> redo_stack;
  uint64_t version = 0;

  // Options.
  InputMode mode = InputMode::single_line;
  std::optional<uint32_t> max_lines;
  bool read_only = false;
  bool masked = false;
  bool filter_newlines = false;
  bool report_pastes = false;
  bool wrap = true;
  bool showing_completions = false;
  // Set while a shown popup would take Enter; else Enter stays the editor's newline.
  bool enter_accepts_completion = false;
  bool is_commit_message = false;
  std::string indent_unit = "  ";
  std::optional<std::string> comment_prefix;
  std::string placeholder;
  // What a reader calls the field, the placeholder told after it; the placeholder without one.
  std::string label;
  std::map<uint8_t, std::vector<StyledRange>> highlights;
  // The key of the syntax layer's last computation, kept for the view that sets it.
  std::optional<std::pair<uint64_t, uint64_t>> syntax_layer_key;
  // The parse a JavaScript script is coloured from, kept between edits.
  std::shared_ptr<JavaScriptColours> javascript_colours;

  // Links to the window.
  gui::FocusHandle focus_handle = gui::FocusHandle::create();
  gui::Entity<BlinkManager> blink_manager;
  InputColors colors;
  std::vector<LineHighlight> line_highlights;
  bool show_line_numbers = false;
  gui::Hsla line_number_color = gui::hsla(0, 0, 0.55f, 1);

  // Layout state between frames (the element's).
  float scroll_x = 0, scroll_y = 0;
  std::shared_ptr<const InputTextLayout> last_layout;
  std::optional<gui::Point> text_origin; // where the text was drawn, window coordinates
  gui::Size element_size;
  bool scroll_to_cursor = false;
  bool mouse_selecting = false;
  gui::Point last_mouse;
  DragUnit drag_unit = DragUnit::character;
  std::pair<size_t, size_t> drag_origin{0, 0};
  bool focus_requested = false;
  std::optional<std::pair<gui::Point, int>> pending_click;
  bool had_focus = false; // as the last focus change left it
  float widest_line = 0;  // the widest line laid out since the text last changed
  uint64_t widest_version = 0;
  gui::Subscription focus_subscription;
  uint64_t focus_window = 0;

  // ---- reading ----
  size_t head() const { return selection_reversed ? sel_start : sel_end; }
  size_t anchor() const { return selection_reversed ? sel_end : sel_start; }
  bool has_selection() const { return sel_start < sel_end; }
  std::string_view selected_text() const {
    return std::string_view(text).substr(sel_start, sel_end - sel_start);
  }
  SelectionState selection_state() const {
    return {preferred_x, sel_start, sel_end, selection_reversed};
  }
  bool is_single_line() const { return mode == InputMode::single_line; }
  bool is_focused(const gui::Window &window) const { return focus_handle.is_focused(window); }

  // ---- editing (each emits its events and asks for a redraw) ----
  // The raw splice, without history; returns the removed text.
  std::string replace_text_range(size_t start, size_t end, std::string_view new_text);
  // The one entry point of a user edit: splice, history, caret, events.
  void replace_range_recorded(size_t start, size_t end, std::string_view new_text, Cx &cx);
  void apply_edits(std::vector<RangeEdit> edits, const SelectionState &after, Cx &cx);
  void paste_text(std::string_view pasted, Cx &cx);
  // The owner's value pushed in: no history, no event.
  void set_text(std::string_view new_text, Cx &cx);
  // A text newly shown starts at its first line: the caret's reveal is dropped.
  void scroll_to_start();
  void undo(Cx &cx);
  void redo(Cx &cx);
  void close_undo_group();
  void record_undo_edit(size_t offset, std::string removed, std::string inserted,
                        const SelectionState &before, const SelectionState &after,
                        gui::Instant now);
  void map_through_edit(size_t start, size_t end, size_t inserted_len);
  void restart_caret_blink(Cx &cx);

  // ---- selection ----
  // Sets the selection (clamped), clears the goal column unless `keep_goal`, and finishes
  // like every selection change: reveal, blink, SelectionChanged, redraw.
  void set_selection(size_t start, size_t end, bool reversed, Cx &cx, bool keep_goal = false);
  void move_to(size_t offset, Cx &cx) { set_selection(offset, offset, false, cx); }
  // The anchor stays, the head goes to `offset`.
  void extend_to(size_t offset, Cx &cx, bool keep_goal = false);
  // Emits SelectionChanged and the rest without changing the selection.
  void finish_selection_change(Cx &cx);

  // ---- setters the owning views call every frame (no change, no redraw) ----
  void set_placeholder(std::string_view p, Cx &cx);
  void set_highlight_layer(uint8_t layer, std::vector<StyledRange> ranges, Cx &cx);
  void set_line_highlights(std::vector<LineHighlight> lines, Cx &cx);
  void set_colors(const InputColors &c, Cx &cx);

  gui::AnyElement render(gui::Window &window, Cx &cx);

private:
  void emit_edit_events(Cx &cx);
};

// Creates a field with its blink manager.
gui::Entity<TextInput> new_text_input(gui::App &app, TextInputOptions options);

} // namespace selvor::input
