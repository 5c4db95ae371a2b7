#pragma once

#include "gui/core/app.h"
#include "gui/geometry/geometry.h"
#include "input/field_id.h"
#include "input/hosted_inputs.h"
#include "input/text_input.h"
#include "shell/focus_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace gui {
class Window;
}

namespace selvor {

struct SelvorApp;

namespace shell {

// What a field's input is made with, by the field's kind.
struct HostedFieldSettings {
  std::string placeholder;
  input::InputMode mode = input::InputMode::single_line;
  // Tab, shift-Tab and Enter go to the surrounding view (a row cell).
  bool passes_tab_and_newline = false;
  // Tab and shift-Tab go to the surrounding view; Enter breaks the line (the commit message).
  bool passes_tab = false;
  // A paste comes to the window as an event instead of being inserted.
  bool reports_pastes = false;
  std::optional<std::string> comment_prefix;
};

HostedFieldSettings hosted_field_settings(const SelvorApp &app, FieldKind kind);
// The colours of text fields under the active theme; fixed ones when no theme is loaded.
input::InputColors input_colors_from_theme(const SelvorApp &app);
// The key of a field's input for its current owner: the active tab, the script scope or none.
input::HostedKey hosted_key(const SelvorApp &app, FieldId field);

// Makes the input of a field, replacing one stored under the same key, and routes its events
// to the window. None when the app's text input keeps no hosted fields (a test stand-in).
std::optional<gui::Entity<input::TextInput>>
create_text_input(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field);
// What follows every change of a field's model text, typed into its input or made by the
// root's own editing: the request follows it, a few fields are saved at once.
void finish_field_edit(SelvorApp &app, FieldId field);

// KEY=VALUE lines pasted into a request variable's key or value: rows of the active tab's
// variables. False when the text holds no such lines; it is then pasted as text.
bool paste_request_var_rows(SelvorApp &app, std::string_view text);

// The field's input, made on first use.
std::optional<gui::Entity<input::TextInput>>
hosted_field_input(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field);

// A press in a field: focuses it and hands the input the click. False when the field cannot
// be focused by a click (no text, or a read-only kind).
bool focus_field_from_click(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                            gui::Point position, int click_count, gui::Window &window);

// Moves the focused field's caret and selection. A field with an input keeps them there and
// only there; the focus state's copy is the model of a field drawn without one.
void place_focused_caret(SelvorApp &app, InputSelection to);

// One event of a hosted input: edits reach the model text, focus follows the input.
void on_input_event(SelvorApp &app, FieldId field, gui::EntityId sender,
                    const input::TextInputEvent &event, gui::Context<SelvorApp> &cx);

// The per-frame upkeep of the hosted fields before the tree is built: stale inputs dropped,
// the app-level fields synchronised from their model texts, the window focus reconciled.
void sync_hosted_fields(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window);

// Tab and shift-Tab: the focus moves to the next or previous text field of the last frame,
// wrapping round; false when the focused field is not one of them.
bool focus_field_from_keyboard(SelvorApp &app, gui::App &cx, bool backwards, gui::Window &window);

} // namespace shell
} // namespace selvor
