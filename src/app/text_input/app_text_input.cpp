#include "app/text_input/app_text_input.h"

#include "domain/template/template.h"

#include "app/selvor_app.h"
#include "app/shell/field_text.h"
#include "app/sidebar/shared_scripts.h"
#include "gui/platform/platform.h"
#include "input/body_search.h"
#include "input/field_editing.h"
#include "input/input_gallery.h"
#include "input/text_boundaries.h"
#include "input/text_input_actions.h"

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
  case FieldEdit::insert_text:
    break;
  }
  return {};
}

// The root's model of a field without an input of its own: its text in the shell's map and
// the focus state's caret and selection.
void edit_model_text(SelvorApp &app, FieldEdit e, std::string_view typed) {
  auto &focus = app.shell.focus;
  auto it = app.shell.field_texts.find(focus.focused_field.kind);
  if (it == app.shell.field_texts.end())
    return;
  std::string &text = it->second;
  auto &sel = focus.focused_input_selection;
  size_t caret = input::clamp_floor(text, focus.focused_input_cursor);
  size_t a = sel.has_selection ? input::clamp_floor(text, sel.anchor) : caret;
  size_t lo = std::min(a, caret), hi = std::max(a, caret);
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
    text.replace(s, en - s, with);
    sel = {};
    focus.focused_input_cursor = s + with.size();
  };
  switch (e) {
  case FieldEdit::move_left:
    return move(lo < hi ? lo : input::prev_char_boundary(text, caret), false);
  case FieldEdit::move_right:
    return move(lo < hi ? hi : input::next_char_boundary(text, caret), false);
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
  case FieldEdit::select_all:
    sel = {!text.empty(), 0, text.size()};
    focus.focused_input_cursor = text.size();
    return;
  case FieldEdit::delete_back:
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
    if (!typed.empty())
      replace(lo, hi, typed);
    return;
  default:
    return;
  }
}

// The variables the placeholder list offers: the active tab's collection with its selected
// environment, and the workspace environments with the selected one.
struct CompletionScope {
  VariableContext context;
  input::TemplateCompletionSource source;
};

CompletionScope completion_scope(const SelvorApp &app) {
  CompletionScope s;
  auto &c = s.context;
  c.global_environments = app.environments;
  c.selected_global_environment = app.active_environment_id;
  const shell::RequestTab *tab = nullptr;
  for (auto &t : app.shell.tabs.request_tabs)
    if (t.id == app.shell.tabs.active_request_tab_id)
      tab = &t;
  if (tab && tab->collection_id)
    for (auto &coll : app.collections())
      if (coll.id == *tab->collection_id) {
        c.collection_variables = coll.variables;
        for (auto &e : coll.environments) {
          Environment env;
          env.id = e.id;
          env.name = e.name;
          env.variables = e.variables;
          c.collection_environments.push_back(std::move(env));
        }
        if (auto it = app.collection_environment_ids.find(coll.id);
            it != app.collection_environment_ids.end())
          c.selected_collection_environment = it->second;
        s.source.collection_name = coll.name;
      }
  return s;
}

input::ScriptCompletions::Context script_context() { return {}; }

} // namespace

input::FieldOwners field_owners(const SelvorApp &app) {
  input::FieldOwners o;
  o.active_tab_id = app.shell.tabs.active_request_tab_id;
  o.script_scope = sidebar::scripts_scope_key(app);
  return o;
}

AppTextInput *app_text_input(SelvorApp &app) {
  return dynamic_cast<AppTextInput *>(app.services.text_input.get());
}

std::optional<gui::Entity<TextInput>>
hosted_input(SelvorApp &app, gui::App &cx, const FieldId &field, input::TextInputOptions options) {
  auto *self = app_text_input(app);
  if (!self || field.is_none())
    return std::nullopt;
  return self->hosted.get_or_create(cx, field, field_owners(app), std::move(options));
}

std::optional<gui::Entity<TextInput>> AppTextInput::focused_input(const SelvorApp &app) const {
  return hosted.find(app.shell.focus.focused_field, field_owners(app));
}

void AppTextInput::open_input_gallery_if_requested(gui::App &app) {
  input::open_input_gallery(app);
}

void AppTextInput::edit(SelvorApp &app, FieldEdit e, std::string_view text) {
  if (app.shell.focus.focused_field.is_none())
    return;
  if (auto in = focused_input(app)) {
    (void)in->update([&](TextInput &t, TextInput::Cx &cx) {
      if (e == FieldEdit::insert_text)
        t.replace_range_recorded(t.sel_start, t.sel_end, text, cx);
      else
        input::perform_text_input_action(t, action_of(e), cx);
    });
  } else {
    edit_model_text(app, e, text);
  }
  refresh_template_completions(app);
}

std::optional<std::string> AppTextInput::selected_text(const SelvorApp &app) {
  if (auto in = focused_input(app)) {
    const TextInput &t = in->read();
    if (!t.has_selection() || t.masked)
      return std::nullopt;
    return std::string(t.selected_text());
  }
  const auto &focus = app.shell.focus;
  auto it = app.shell.field_texts.find(focus.focused_field.kind);
  if (it == app.shell.field_texts.end() || !focus.focused_input_selection.has_selection)
    return std::nullopt;
  const std::string &text = it->second;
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
  } else {
    edit_model_text(app, FieldEdit::insert_text, item->text());
  }
  refresh_template_completions(app);
}

bool AppTextInput::focused_field_self_handled(const SelvorApp &app) {
  auto in = focused_input(app);
  return in && in->read().had_focus;
}

void AppTextInput::focus_body_search(SelvorApp &app) {
  body_search_open = true;
  app.shell.focus.focused_field = field(FieldKind::BodySearch);
  if (auto in = focused_input(app))
    (void)in->update([](TextInput &t, TextInput::Cx &cx) {
      t.focus_requested = true;
      if (!t.text.empty())
        t.set_selection(0, t.text.size(), false, cx);
    });
}

void AppTextInput::search_request_body(SelvorApp &app, bool backwards) {
  auto query = text_input_for_field(app, static_cast<std::uint64_t>(FieldKind::BodySearch), 0)
                   .value_or(std::string());
  auto body = text_input_for_field(app, static_cast<std::uint64_t>(FieldKind::Body), 0)
                  .value_or(std::string());
  auto matches = body_search_open ? input::body_search_matches(body, query)
                                  : std::vector<std::pair<size_t, size_t>>{};
  auto step =
      input::step_body_search(matches.size(), body_search_current, backwards, query.empty());
  body_search_current = step.current;
  if (step.status)
    set_status(app, *step.status, false);
}

void AppTextInput::refresh_template_completions(SelvorApp &app) {
  FieldId focused = app.shell.focus.focused_field;
  std::optional<std::string> text;
  size_t cursor = 0;
  if (auto in = focused_input(app)) {
    text = in->read().text;
    cursor = in->read().head();
  } else if (auto it = app.shell.field_texts.find(focused.kind);
             it != app.shell.field_texts.end()) {
    text = it->second;
    cursor = app.shell.focus.focused_input_cursor;
  }
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  templates.refresh(focused, text ? std::optional<std::string_view>(*text) : std::nullopt, cursor,
                    scope.source);
  if (templates.open())
    scripts.close();
  else
    scripts.refresh(focused, text ? std::optional<std::string_view>(*text) : std::nullopt, cursor,
                    script_context());
  if (auto in = focused_input(app)) {
    bool showing = templates.open() || scripts.open();
    (void)in->update([&](TextInput &t, TextInput::Cx &cx) {
      if (t.showing_completions != showing) {
        t.showing_completions = showing;
        cx.notify();
      }
    });
  }
}

std::vector<input::TemplateCompletionRow> AppTextInput::template_rows(const SelvorApp &app) {
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  const CapturedTime now = CapturedTime::now();
  return templates.rows(scope.source, [&](std::string_view label) {
    return expand_template(label, now, scope.context);
  });
}

std::vector<input::ScriptCompletionRow> AppTextInput::script_rows(const SelvorApp &) const {
  return scripts.rows(script_context());
}

bool AppTextInput::completion_open(const SelvorApp &, int popup) {
  return popup == 0 ? templates.open() : popup == 1 ? scripts.open() : false;
}

void AppTextInput::move_completion(SelvorApp &app, int popup, int delta) {
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  if (popup == 0)
    templates.move_selection(delta, scope.source);
  else if (popup == 1)
    scripts.move_selection(delta, script_context());
}

void AppTextInput::accept_completion(SelvorApp &app, int popup) {
  FieldId focused = app.shell.focus.focused_field;
  auto in = focused_input(app);
  size_t cursor = in ? in->read().head() : app.shell.focus.focused_input_cursor;
  std::optional<std::pair<std::pair<size_t, size_t>, std::string>> insert;
  bool back_one = false;
  CompletionScope scope = completion_scope(app);
  scope.source.context = &scope.context;
  if (popup == 0) {
    if (auto i = templates.accept(scope.source, focused, cursor))
      insert = {{i->start, i->end}, i->text};
  } else if (popup == 1) {
    if (auto i = scripts.accept(script_context(), focused, cursor)) {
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
  } else if (auto it = app.shell.field_texts.find(focused.kind);
             it != app.shell.field_texts.end()) {
    auto [s, e] = insert->first;
    s = std::min(s, it->second.size());
    e = std::min(std::max(e, s), it->second.size());
    it->second.replace(s, e - s, insert->second);
    app.shell.focus.focused_input_cursor = s + insert->second.size() - (back_one ? 1 : 0);
    app.shell.focus.focused_input_selection = {};
  }
}

void AppTextInput::close_completion(SelvorApp &, int popup) {
  if (popup == 0)
    templates.close();
  else if (popup == 1)
    scripts.close();
}

void AppTextInput::blur_focused_input(SelvorApp &app) {
  app.shell.focus.focused_input_selection = {};
  app.shell.focus.focused_field = FieldId::none();
  app.shell.focus.pointer_selection_field = FieldId::none();
  templates.close();
  scripts.close();
}

std::optional<std::string>
AppTextInput::text_input_for_field(const SelvorApp &app, std::uint64_t kind, std::uint64_t row) {
  FieldId f{static_cast<FieldKind>(kind), row};
  if (auto in = hosted.find(f, field_owners(app)))
    return in->read().text;
  return shell::field_model_text(app, f);
}

} // namespace selvor
