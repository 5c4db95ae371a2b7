/*
 * Edits the focused text field along one of two paths and keeps the completion popups in step with
 * it. When the field has a hosted input, edits, pastes and accepted completions go through that
 * input; otherwise edit_model_text or accept_completion changes the model string, with caret and
 * selection kept in the shared focus state. After an edit or a paste, the text and caret of
 * whichever path applies are passed to the template and script completions, and the hosted input
 * is told which keys the popup takes. Popup operations choose their target by number: 0 for
 * templates, 1 for scripts, 2 for the variable suggestion.
 */
#include "app/text_input/app_text_input.h"

#include "domain/template/template.h"

#include "app/dispatch/focused_field_keys.h"
#include "app/selvor_app.h"
#include "app/text_input/curl_paste.h"
#include "app/text_input/script_diagnostics.h"
#include "features/request/send/send_scope.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "gui/platform/platform.h"
#include "input/body_search.h"
#include "input/field_editing.h"
#include "input/input_gallery.h"
#include "input/input_text_layout.h"
#include "input/text_boundaries.h"
#include "input/text_input_actions.h"
#include "input/text_input_editing.h"
#include "script/script_host.h"
#include "shell/field_kinds.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace selvor {
namespace {

using input::TextInput;

std::string_view action_of(FieldEdit e) {
  switch (e) {
  case FieldEdit::move_left:
    return "text_input::MoveLeft";
  case FieldEdit::move_right:
    return "text_input::MoveRight";
  case FieldEdit::move_word_left:
    return "text_input::MoveToPreviousWordStart";
  case FieldEdit::move_word_right:
    return "text_input::MoveToNextWordEnd";
  case FieldEdit::move_up:
    return "text_input::MoveUp";
  case FieldEdit::move_down:
    return "text_input::MoveDown";
  case FieldEdit::move_to_start:
    return "text_input::MoveToBeginning";
  case FieldEdit::move_to_end:
    return "text_input::MoveToEnd";
  case FieldEdit::select_left:
    return "text_input::SelectLeft";
  case FieldEdit::select_right:
    return "text_input::SelectRight";
  case FieldEdit::select_word_left:
    return "text_input::SelectToPreviousWordStart";
  case FieldEdit::select_word_right:
    return "text_input::SelectToNextWordEnd";
  case FieldEdit::select_up:
    return "text_input::SelectUp";
  case FieldEdit::select_down:
    return "text_input::SelectDown";
  case FieldEdit::select_to_start:
    return "text_input::SelectToBeginning";
  case FieldEdit::select_to_end:
    return "text_input::SelectToEnd";
  case FieldEdit::select_all:
    return "text_input::SelectAll";
  case FieldEdit::delete_back:
    return "text_input::Backspace";
  case FieldEdit::delete_word_back:
    return "text_input::DeleteToPreviousWordStart";
  case FieldEdit::delete_forward:
    return "text_input::Delete";
  case FieldEdit::undo:
    return "text_input::Undo";
  case FieldEdit::redo:
    return "text_input::Redo";
  // Typed text has no action name and yields an empty view; edit() sends it to
  // replace_input_selection and does not ask for a name.
  case FieldEdit::insert_text:
    break;
  }
  return {};
}

// The root's model of a field without an input of its own: its model text, the focus state's
// caret and selection, and undo steps kept by the text input service.
void edit_model_text(SelvorApp &app, AppTextInput &ti, FieldEdit e, std::string_view typed) {
  auto &focus = app.shell.focus;
  const FieldId field = focus.focused_field;
  std::string *model = shell::field_text_mut(app, field);
  auto &sel = focus.focused_input_selection;
  if (e == FieldEdit::undo || e == FieldEdit::redo) {
    // Undo and redo are one loop with the two stacks swapped: a step is taken from one, and the
    // text it replaces goes onto the other.
    auto &from = e == FieldEdit::undo ? ti.model_undo : ti.model_redo;
    auto &to = e == FieldEdit::undo ? ti.model_redo : ti.model_undo;
    // An edit after an undo must not join the step before it. With the key cleared, the next
    // replace opens a new step and so also empties model_redo.
    ti.model_coalesce.reset();
    // A step of a tab closed since is dropped on the way; one of another open tab waits
    // until that tab is active again.
    const auto &tabs = app.shell.tabs.request_tabs;
    while (!from.empty()) {
      const auto &tab_id = from.back().tab_id;
      if (tab_id && *tab_id != app.shell.tabs.active_request_tab_id &&
          std::any_of(tabs.begin(), tabs.end(), [&](auto &t) { return t.id == *tab_id; }))
        return;
      AppTextInput::ModelSnapshot step = std::move(from.back());
      from.pop_back();
      // A step may belong to another field than the focused one, so its own model is looked up. If
      // that field has no model text now, the step is dropped and the next older one is tried.
      std::string *target = step.field == field ? model : shell::field_text_mut(app, step.field);
      if (!target || (step.tab_id && *step.tab_id != app.shell.tabs.active_request_tab_id))
        continue;
      // The current text has to be saved for the opposite stack before the next statement
      // overwrites it.
      to.push_back({step.field, step.tab_id, *target,
                    step.field == field ? sel : shell::InputSelection{false, 0, target->size()}});
      *target = std::move(step.text);
      // The focus follows the step: undoing an edit of another field makes that field the focused
      // one, with the caret fitted to the restored text.
      focus.focused_field = step.field;
      sel = step.selection;
      focus.focused_input_cursor = input::clamp_floor(*target, step.selection.cursor);
      shell::finish_field_edit(app, step.field);
      return;
    }
    return;
  }
  if (!model)
    return;
  std::string &text = *model;
  // Fields that are not request scoped carry no tab id, so their steps can be undone whichever tab
  // is active.
  const std::optional<std::string> tab_id =
      shell::field_kind_row(field.kind).request_scoped
          ? std::optional(app.shell.tabs.active_request_tab_id)
          : std::nullopt;
  size_t caret = input::clamp_floor(text, focus.focused_input_cursor);
  // Without a selection the anchor equals the caret, which makes lo and hi equal. The code below
  // relies on lo < hi meaning that something is selected.
  size_t a = sel.has_selection ? input::clamp_floor(text, sel.anchor) : caret;
  size_t lo = std::min(a, caret), hi = std::max(a, caret);
  // Extending keeps the anchor and moves the caret. In plain ASCII text with the caret at 5,
  // select_left stores anchor 5 and caret 4; select_right then returns to 5, where anchor and
  // caret meet and the selection is off.
  auto move = [&](size_t to, bool extend) {
    to = input::clamp_floor(text, to);
    if (extend) {
      sel = {a != to, a, to};
    } else {
      sel = {};
    }
    focus.focused_input_cursor = to;
  };
  auto replace = [&](size_t s, size_t en, std::string_view with) {
    // An edit that changes nothing leaves before a step is pushed, so deleting a word at the start
    // of the text does not add an empty undo step or clear the redo steps.
    if (s == en && with.empty())
      return;
    const bool inserting = !with.empty();
    // The last part of the key tells inserting from deleting. Typing a, b and c makes one step
    // holding the text before a; a Backspace after that flips the flag and opens a second step.
    auto key = std::make_tuple(tab_id, field, inserting);
    // An edit over a selection opens its own step even when the key matches, so that undo can
    // bring the selected text back together with its selection.
    if (ti.model_coalesce != key || lo < hi) {
      ti.model_undo.push_back({field, tab_id, text, {lo < hi, a, caret}});
      ti.model_redo.clear();
      ti.model_coalesce = key;
    }
    text.replace(s, en - s, with);
    sel = {};
    focus.focused_input_cursor = s + with.size();
    shell::finish_field_edit(app, field);
  };
  switch (e) {
  case FieldEdit::move_left:
    return move(input::prev_char_boundary(text, caret), false);
  case FieldEdit::move_right:
    return move(input::next_char_boundary(text, caret), false);
  case FieldEdit::move_word_left:
    return move(input::word_left_of(text, caret), false);
  case FieldEdit::move_word_right:
    return move(input::word_right_of(text, caret), false);
  case FieldEdit::move_to_start:
    return move(0, false);
  case FieldEdit::move_to_end:
    return move(text.size(), false);
  case FieldEdit::select_left:
    return move(input::prev_char_boundary(text, caret), true);
  case FieldEdit::select_right:
    return move(input::next_char_boundary(text, caret), true);
  case FieldEdit::select_word_left:
    return move(input::word_left_of(text, caret), true);
  case FieldEdit::select_word_right:
    return move(input::word_right_of(text, caret), true);
  case FieldEdit::select_to_start:
    return move(0, true);
  case FieldEdit::select_to_end:
    return move(text.size(), true);
  // Up and down are passed on as a line step, -1 or 1, with a flag that says whether the selection
  // grows.
  case FieldEdit::move_up:
  case FieldEdit::move_down:
  case FieldEdit::select_up:
  case FieldEdit::select_down:
    return move_caret_vertically(app, e == FieldEdit::move_up || e == FieldEdit::select_up ? -1 : 1,
                                 e == FieldEdit::select_up || e == FieldEdit::select_down);
  case FieldEdit::select_all:
    // The anchor goes to 0 and the caret to the end, so a following select_left shortens the
    // selection from its end. Empty text counts as nothing selected.
    sel = {!text.empty(), 0, text.size()};
    focus.focused_input_cursor = text.size();
    return;
  case FieldEdit::delete_back:
    // With a selection, the three delete edits behave alike and remove just the selected range.
    if (lo < hi)
      return replace(lo, hi, "");
    if (caret > 0)
      replace(input::prev_char_boundary(text, caret), caret, "");
    return;
  case FieldEdit::delete_word_back:
    if (lo < hi)
      return replace(lo, hi, "");
    return replace(input::word_left_of(text, caret), caret, "");
  case FieldEdit::delete_forward:
    if (lo < hi)
      return replace(lo, hi, "");
    if (caret < text.size())
      replace(caret, input::next_char_boundary(text, caret), "");
    return;
  case FieldEdit::insert_text:
    // Empty typed text leaves a selection in place; otherwise it would delete it.
    if (!typed.empty())
      replace(lo, hi, typed);
    return;
  default:
    return;
  }
}

// The variables the placeholder list offers and the field colours by: the same scope the send
// expands with, so a placeholder shown as defined is one the send resolves.
struct CompletionScope {
  VariableContext context;
  input::TemplateCompletionSource source;
};

// source.context is left unset here because it has to point at the context inside the caller's own
// object. A caller that uses source sets it after receiving the scope, and the scope must outlive
// that use.
CompletionScope completion_scope(const SelvorApp &app) {
  CompletionScope s;
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  s.context = send::request_expansion_context(app, tab);
  if (const LibraryCollection *c = send::tab_collection(app, tab))
    s.source.collection_name = c->name;
  return s;
}

// What the script popup needs of the window for a field: the syntax of the script it edits,
// whether a Postman or Bruno call translates, and the paths of the last response.
input::ScriptCompletions::Context script_context(const SelvorApp &app, FieldId field) {
  input::ScriptCompletions::Context c;
  if (auto found = script_input_diagnostics(app, field)) {
    const ScriptSyntax syntax = found->syntax;
    // The cast carries the bare number across, so both ScriptSyntax enums have to give the same
    // syntax the same value.
    c.syntax = static_cast<input::ScriptSyntax>(syntax);
    const std::optional<ScriptKind> kind = script_field_kind(field);
    if (syntax != ScriptSyntax::scrivel && kind)
      c.translates = [syntax, kind = *kind](std::string_view probe) {
        // The rows are built every frame; each probe is translated once per run.
        static std::map<std::tuple<ScriptSyntax, ScriptKind, std::string>, bool> known;
        // Syntax and kind belong to the key because the same probe text can translate under one
        // pair and fail under another.
        auto key = std::make_tuple(syntax, kind, std::string(probe));
        if (auto it = known.find(key); it != known.end())
          return it->second;
        auto prepared = script::compiled_script_cache(syntax, kind, probe);
        // A probe counts as translating when it is runnable and has no diagnostics at all; a
        // runnable script with a single diagnostic gives false.
        const bool clean = prepared && prepared->runnable && prepared->diagnostics.empty();
        known.emplace(std::move(key), clean);
        return clean;
      };
  }
  if (field.kind == FieldKind::AssertExpression || field.kind == FieldKind::EnvCaptureExpression) {
    // Paths come from a response that arrived without an error. Before the first send, or after a
    // failed one, response_paths stays empty.
    const auto &response = shell::active_request_tab(app.shell).last_response;
    if (response && !response->error) {
      const script::ResponseOperands operands{response->status,      response->status_text,
                                              response->headers,     response->body,
                                              response->duration_ms, response->size_bytes};
      for (auto &s : script::response_operand_suggestions(operands))
        c.response_paths.push_back({std::move(s.path), std::move(s.preview)});
    }
  }
  return c;
}

FieldId script_popup_field(const AppTextInput &ti, const SelvorApp &app) {
  // An open script popup keeps the field it was opened for, even if the focus has moved; with no
  // popup state the focused field is used.
  return ti.scripts.state() ? ti.scripts.state()->field : app.shell.focus.focused_field;
}

} // namespace

VariableContext template_variable_context(const SelvorApp &app) {
  return completion_scope(app).context;
}

input::FieldOwners field_owners(const SelvorApp &app) {
  // The owners are read from the app at each lookup, so the same FieldId can lead to a different
  // input after a change of tab or script scope.
  input::FieldOwners o;
  o.active_tab_id = app.shell.tabs.active_request_tab_id;
  o.script_scope = sidebar::scripts_scope_key(app);
  return o;
}

AppTextInput *app_text_input(SelvorApp &app) {
  // The cast gives null when the service is absent or of another type, so callers have to test the
  // result.
  return dynamic_cast<AppTextInput *>(app.services.text_input.get());
}

std::optional<gui::Entity<TextInput>> AppTextInput::focused_input(const SelvorApp &app) const {
  return hosted.find(app.shell.focus.focused_field, field_owners(app));
}

bool AppTextInput::open_input_gallery_if_requested(gui::App &app) {
  return input::open_input_gallery(app);
}

void AppTextInput::edit(SelvorApp &app, FieldEdit e, std::string_view text) {
  if (app.shell.focus.focused_field.is_none())
    return;
  // In the Url branch below, the condition does the work: paste_curl_command runs as its last
  // term, and success leaves the body empty. A field with a hosted input does not get that far.
  if (auto in = focused_input(app)) {
    (void)in->update([&](TextInput &t, TextInput::Cx &cx) {
      if (e == FieldEdit::insert_text)
        input::replace_input_selection(t, text, cx);
      else
        input::perform_text_input_action(t, action_of(e), cx);
    });
  } else if (e == FieldEdit::insert_text && app.shell.focus.focused_field.kind == FieldKind::Url &&
             input::is_curl_command(text) && paste_curl_command(app, text)) {
    // Typed or dropped in as a whole, a curl command replaces the request; when it does not
    // parse, it goes in as typed.
  } else {
    edit_model_text(app, *this, e, text);
    scroll_cursor_into_view(app);
  }
  refresh_template_completions(app);
}

std::optional<std::string> AppTextInput::selected_text(const SelvorApp &app) {
  if (auto in = focused_input(app)) {
    const TextInput &t = in->read();
    // A masked input gives no text even when something is selected, so its hidden characters are
    // not handed out.
    if (!t.has_selection() || t.masked)
      return std::nullopt;
    return std::string(t.selected_text());
  }
  const auto &focus = app.shell.focus;
  const std::optional<std::string> model = shell::field_model_text(app, focus.focused_field);
  if (!model || !focus.focused_input_selection.has_selection)
    return std::nullopt;
  const std::string &text = *model;
  // The caret may lie on either side of the anchor. Anchor 7 and caret 3 give a start of 3 and a
  // length of 4.
  size_t a = input::clamp_floor(text, focus.focused_input_selection.anchor);
  size_t b = input::clamp_floor(text, focus.focused_input_cursor);
  if (a == b)
    return std::nullopt;
  return text.substr(std::min(a, b), std::max(a, b) - std::min(a, b));
}

void AppTextInput::paste_clipboard(SelvorApp &app, gui::App &cx) {
  auto item = cx.platform().read_from_clipboard();
  if (!item || item->texts.empty())
    return;
  if (auto in = focused_input(app)) {
    (void)in->update([&](TextInput &t, TextInput::Cx &c) { t.paste_text(item->text(), c); });
  } else if (app.shell.focus.focused_field.kind == FieldKind::Url) {
    // A pasted curl command replaces the request and is never inserted.
    if (input::is_curl_command(item->text())) {
      // Unlike edit(), a curl command that fails to parse is reported in the status line and the
      // field stays as it was.
      if (auto done = paste_curl_command(app, item->text()); !done)
        set_status(app, done.error().message, true);
    } else {
      // Url text has its continued lines joined first; other fields take the clipboard text
      // unchanged.
      edit_model_text(app, *this, FieldEdit::insert_text, join_continued_lines(item->text()));
    }
  } else {
    edit_model_text(app, *this, FieldEdit::insert_text, item->text());
  }
  refresh_template_completions(app);
}

bool AppTextInput::focused_field_self_handled(const SelvorApp &app) {
  auto in = focused_input(app);
  // Having an input is not enough: it must also report had_focus. A field edited through the model
  // gives false.
  return in && in->read().had_focus;
}

void AppTextInput::focus_body_search(SelvorApp &app) {
  body_search_open = true;
  // The focus has to change first, since focused_input looks up whichever field is focused. If the
  // search field has no input yet, the focus still moves and the rest is skipped.
  app.shell.focus.focused_field = field(FieldKind::BodySearch);
  if (auto in = focused_input(app))
    (void)in->update([](TextInput &t, TextInput::Cx &cx) {
      t.focus_requested = true;
      // Selecting the whole old query lets the next typed character replace it.
      if (!t.text.empty())
        t.set_selection(0, t.text.size(), false, cx);
    });
}

void AppTextInput::search_request_body(SelvorApp &app, bool backwards) {
  auto query = text_input_for_field(app, static_cast<std::uint64_t>(FieldKind::BodySearch), 0)
                   .value_or(std::string());
  auto body = text_input_for_field(app, static_cast<std::uint64_t>(FieldKind::Body), 0)
                  .value_or(std::string());
  // A closed search bar yields no matches, so no stale query can move the body editor.
  auto matches = body_search_open ? input::body_search_matches(body, query)
                                  : std::vector<std::pair<size_t, size_t>>{};
  auto step =
      input::step_body_search(matches.size(), body_search_current, backwards, query.empty());
  body_search_current = step.current;
  if (step.status)
    set_status(app, *step.status, false);
  // The body editor centres the current match's line.
  if (!step.current || matches.empty())
    return;
  if (auto editor = hosted.find(field(FieldKind::Body), field_owners(app))) {
    // The index is capped at the last match: with 3 matches, an index of 5 would read the entry at
    // 2.
    const std::size_t start = matches[std::min(*step.current, matches.size() - 1)].first;
    (void)editor->update([&](TextInput &t, TextInput::Cx &cx) {
      const float visible = t.element_size.height;
      const float content = t.last_layout ? t.last_layout->height : 0;
      t.scroll_y = input::body_search_scroll(t.text, start, visible, content - visible);
      // The search moves the view and not the caret, so a pending request to bring the caret into
      // view is cancelled or it would scroll away from the match.
      t.scroll_to_cursor = false;
      cx.notify();
    });
  }
}

void AppTextInput::refresh_template_completions(SelvorApp &app) {
  FieldId focused = app.shell.focus.focused_field;
  std::optional<std::string> text;
  size_t cursor = 0;
  // Text and caret must come from the same source, the hosted input or the model. With no focused
  // field the text stays empty, and the lists are refreshed with no text.
  if (auto in = focused_input(app)) {
    text = in->read().text;
    cursor = in->read().head();
  } else if (auto model = shell::field_model_text(app, focused); model && !focused.is_none()) {
    text = std::move(model);
    cursor = app.shell.focus.focused_input_cursor;
  }
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  templates.refresh(focused, text ? std::optional<std::string_view>(*text) : std::nullopt, cursor,
                    scope.source);
  // Templates are refreshed first because their outcome decides for the scripts: an open template
  // list closes the script list, so the two do not compete for the same keys.
  if (templates.open())
    scripts.close();
  else
    scripts.refresh(focused, text ? std::optional<std::string_view>(*text) : std::nullopt, cursor,
                    script_context(app, focused), script_list_opens);
  mark_completion_keys(app);
}

void AppTextInput::refresh_completions_after_caret_move(SelvorApp &app) {
  // The flag is passed on to scripts.refresh and set back right after, so it covers this one
  // refresh and later typing can open a script list again.
  script_list_opens = false;
  refresh_template_completions(app);
  script_list_opens = true;
}

void AppTextInput::mark_completion_keys(SelvorApp &app) {
  if (auto in = focused_input(app)) {
    const bool showing = templates.open() || scripts.open();
    // An open template list takes Enter in any case. A script list takes it only if enter_accepts
    // agrees, so Enter can otherwise still reach the input.
    const bool enter = templates.open() ||
                       (scripts.open() &&
                        scripts.enter_accepts(script_context(app, script_popup_field(*this, app))));
    (void)in->update([&](TextInput &t, TextInput::Cx &cx) {
      // Notifying only on a change keeps repeated refreshes from asking for a redraw when the keys
      // stay the same.
      if (t.showing_completions != showing || t.enter_accepts_completion != enter) {
        t.showing_completions = showing;
        t.enter_accepts_completion = enter;
        cx.notify();
      }
    });
  }
}

std::vector<input::TemplateCompletionRow> AppTextInput::template_rows(const SelvorApp &app) {
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  // One captured time serves all rows, so placeholders that depend on the time show values of the
  // same moment.
  const CapturedTime now = CapturedTime::now();
  return templates.rows(scope.source, [&](std::string_view label) {
    return expand_template(label, now, scope.context);
  });
}

std::vector<input::ScriptCompletionRow> AppTextInput::script_rows(const SelvorApp &app) const {
  return scripts.rows(script_context(app, script_popup_field(*this, app)));
}

bool AppTextInput::completion_open(const SelvorApp &app, int popup) {
  if (popup == 2) {
    // The variable suggestion is shown only while its field keeps the focus.
    const auto &ask = app.panels.variable_suggestion;
    // Without a pending suggestion the pointer-like value itself is false, and the field is not
    // compared.
    return ask && app.shell.focus.focused_field == ask->field;
  }
  return popup == 0 ? templates.open() : popup == 1 ? scripts.open() : false;
}

void AppTextInput::move_completion(SelvorApp &app, int popup, int delta) {
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  if (popup == 0)
    templates.move_selection(delta, scope.source);
  else if (popup == 1)
    scripts.move_selection(delta, script_context(app, script_popup_field(*this, app)));
  // The selected row may have changed, so whether Enter accepts is worked out again.
  mark_completion_keys(app);
}

void AppTextInput::accept_completion(SelvorApp &app, int popup) {
  FieldId focused = app.shell.focus.focused_field;
  auto in = focused_input(app);
  // The caret comes from where the text lives. Both accept calls receive it with the focused
  // field, and a popup that returns no insertion leaves the text untouched.
  size_t cursor = in ? in->read().head() : app.shell.focus.focused_input_cursor;
  std::optional<std::pair<std::pair<size_t, size_t>, std::string>> insert;
  bool back_one = false;
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  if (popup == 0) {
    if (auto i = templates.accept(scope.source, focused, cursor))
      insert = {{i->start, i->end}, i->text};
  } else if (popup == 1) {
    if (auto i =
            scripts.accept(script_context(app, script_popup_field(*this, app)), focused, cursor)) {
      insert = {{i->start, i->end}, i->text};
      back_one = i->caret_before_last;
    }
  }
  if (!insert)
    return;
  if (in) {
    (void)in->update([&](TextInput &t, TextInput::Cx &cx) {
      t.replace_range_recorded(insert->first.first, insert->first.second, insert->second, cx);
      if (back_one)
        t.move_to(t.head() - 1, cx);
    });
  } else if (std::string *model = shell::field_text_mut(app, focused)) {
    auto [s, e] = insert->first;
    // The range is fitted to the current model text before it is used. With 10 bytes of text, 8 to
    // 14 becomes 8 to 10, and 12 to 14 becomes an insertion at 10.
    s = std::min(s, model->size());
    e = std::min(std::max(e, s), model->size());
    model->replace(s, e - s, insert->second);
    // Inserting the three bytes f() at 4 with back_one set puts the caret at 4 + 3 - 1 = 6,
    // between the parentheses; without it the caret lands at 7.
    app.shell.focus.focused_input_cursor = s + insert->second.size() - (back_one ? 1 : 0);
    app.shell.focus.focused_input_selection = {};
    shell::finish_field_edit(app, focused);
  }
}

void AppTextInput::close_completion(SelvorApp &app, int popup) {
  if (popup == 0)
    templates.close();
  else if (popup == 1)
    scripts.close();
  else if (popup == 2)
    app.panels.variable_suggestion.reset();
  // The input still holds the flags of the popup just closed; refreshing them gives it back the
  // keys the popup took.
  mark_completion_keys(app);
}

bool AppTextInput::blur_focused_input(SelvorApp &app) {
  // Read before the focus is dropped, because the return value tells the caller whether there was
  // a focus to take away.
  const bool had_focus = !app.shell.focus.focused_field.is_none();
  if (had_focus) {
    // A press that started a selection in the field would go on extending it with every move
    // until the button is let go, though the field no longer has the focus.
    if (auto in = focused_input(app))
      (void)in->update([](TextInput &t, TextInput::Cx &) { t.mouse_selecting = false; });
    // The shell's own drop: typed edits are saved and the field's unfinished edit buffers go
    // with the focus, or the next dismiss would still see them as open.
    shell::drop_focus(app.shell);
    // A prompt of the field left behind would act on a field no longer focused.
    app.panels.variable_suggestion.reset();
  }
  // Closed even without a focused field: Escape clears a popup that outlived its field.
  templates.close();
  scripts.close();
  return had_focus;
}

std::optional<std::string>
AppTextInput::text_input_for_field(const SelvorApp &app, std::uint64_t kind, std::uint64_t row) {
  // The kind arrives as a number and must be a valid FieldKind value. The hosted input is asked
  // before the model, so its own current text wins when both exist.
  FieldId f{static_cast<FieldKind>(kind), row};
  if (auto in = hosted.find(f, field_owners(app)))
    return in->read().text;
  return shell::field_model_text(app, f);
}

} // namespace selvor
