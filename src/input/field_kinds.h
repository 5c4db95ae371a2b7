#pragma once

#include "input/field_id.h"
#include "input/text_input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::input {

// Enter as a field's own key sees it.
struct EnterKey {
  bool control = false;
  bool shift = false;
};

// What one kind of field is and does, given by the feature that owns the kind. The shell and
// the root's keys look the row up and dispatch through it; they know no kind themselves.
struct FieldKindRow {
  FieldKind kind = FieldKind::None;
  // What its input is made with: a fixed placeholder, or one that follows the app's state.
  std::string_view placeholder{};
  std::string (*placeholder_of)(const SelvorApp &) = nullptr;
  InputMode mode = InputMode::single_line;
  // Tab, shift-Tab and Enter go to the surrounding view (a row cell).
  bool passes_tab_and_newline = false;
  // Tab and shift-Tab go to the surrounding view; Enter breaks the line.
  bool passes_tab = false;
  // A paste comes to the window as an event instead of being inserted.
  bool reports_pastes = false;
  std::string_view comment_prefix{};
  // Tab walks into it from the page; the boxes of menus and pickers are left out.
  bool takes_tab = true;
  // The row list the field is a cell of (0: none) and how the list takes a new row (none for
  // lists whose rows follow something else, such as the URL's path segments).
  int row_list = 0;
  void (*add_row)(SelvorApp &) = nullptr;
  // Enter, Ctrl+Enter and Shift+Enter, the field's own keys: the name of what was done, or
  // nullptr when the key is not the field's.
  const char *(*enter)(SelvorApp &, EnterKey) = nullptr;
  // It takes the focus but holds no text to edit (the changes list, the shown access token).
  bool holds_no_text = false;
  // The shell keeps its input in step with its model text every frame (the searches and forms
  // outside the request, drawn by views that hold no input of their own).
  bool kept_in_step = false;
  // Up and Down move the highlight of the list the field filters: the name of what was done.
  const char *(*arrows)(SelvorApp &, int delta) = nullptr;
  // Escape, the field's own key once the menus, pickers and modals above it are closed: the name
  // of what was done, or nullptr when Escape goes on to what lies under the field.
  const char *(*escape)(SelvorApp &) = nullptr;
  // A pasted text the field takes as rows of its list; false pastes it as text.
  bool (*paste_rows)(SelvorApp &, std::string_view) = nullptr;
  // What follows every edit of its text, after the request has followed it.
  void (*after_edit)(SelvorApp &, FieldId) = nullptr;
  // What it edits is a search of a view: the last response still stands for the request.
  bool searches_view = false;
  // The field commits what was typed as it is left for another field or none.
  void (*commit_on_leave)(SelvorApp &) = nullptr;
  // The sub-tab whose switch takes the focus away: 1 the script tabs, 2 the variable tabs.
  std::uint8_t sub_tab_group = 0;
  // It lives in the environment panel and goes with it.
  bool in_env_panel = false;
  // Where Tab and shift-Tab lead inside the feature's own form; none hands the step to the
  // window's order of fields.
  FieldId (*next_field)(const SelvorApp &, FieldId, bool backwards) = nullptr;
  // Where its text lives: the text the field edits in the target it stands for (the node and,
  // for a row, the row's stable key), none once that target is gone. None here: the shell keeps
  // the kind's one text itself (the searches and forms that have no text elsewhere).
  std::string *(*text)(SelvorApp &, FieldId) = nullptr;
  // Its text read without taking the target for writing; none reads it through `text`.
  std::optional<std::string> (*read_text)(const SelvorApp &, FieldId) = nullptr;
  // Its text belongs to the request of the active tab: its input is that tab's, and an edit
  // marks the tab unsaved.
  bool request_scoped = false;
  // Its input shows the text again when the target's text changes under it (another request
  // loaded into the tab, a reload, another list chosen in the panel).
  bool follows_target = false;
  // Typing "{{" offers the variables and dynamic values.
  bool template_completions = false;
};

// The row of `kind`; a kind no feature gives is a plain one-line field. The rows are the
// features' own, gathered by the shell (shell/field_kinds.cpp): the inputs read them here
// without standing on the shell.
const FieldKindRow &field_kind_row(FieldKind kind);

} // namespace selvor::input
