#include "shell/hosted_fields.h"

#include "app/dispatch/focused_field_keys.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "app/text_input/curl_paste.h"
#include "features/environments/environments.h"
#include "features/request/request.h"
#include "gui/window/window.h"
#include "input/field_editing.h"
#include "input/hosted_inputs.h"
#include "shell/field_kinds.h"
#include "shell/field_text.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <array>
#include <limits>
#include <set>
#include <span>

namespace selvor::shell {
namespace {

using input::InputMode;
using input::TextInput;

// Fields the shell keeps in step with their model texts every frame, as their rows ask.
const std::vector<FieldKind> &app_level_fields() {
  static const std::vector<FieldKind> kinds = [] {
    std::vector<FieldKind> out;
    for (std::uint8_t i = 0; i < field_kind_count; ++i)
      if (field_kind_row(static_cast<FieldKind>(i)).kept_in_step)
        out.push_back(static_cast<FieldKind>(i));
    return out;
  }();
  return kinds;
}

std::optional<input::HostedKey> focused_key(const SelvorApp &app) {
  FieldId f = app.shell.focus.focused_field;
  if (f.is_none() || field_kind_row(f.kind).holds_no_text)
    return std::nullopt;
  if (!field_model_text(app, f))
    return std::nullopt;
  return hosted_key(app, f);
}

InputSelection selection_of(const TextInput &t) {
  return {t.has_selection(), t.anchor(), t.head()};
}

void insert_into_input(gui::Entity<TextInput> &input, std::string_view text) {
  (void)input.update([&](TextInput &t, TextInput::Cx &icx) {
    t.close_undo_group();
    t.replace_range_recorded(t.sel_start, t.sel_end, text, icx);
    t.close_undo_group();
  });
}

void on_edited(SelvorApp &app, FieldId field, input::HostedInput &entry, bool focused_here,
               gui::Context<SelvorApp> &cx) {
  const std::string &typed = entry.input.read().text;
  if (std::string *model = field_text_mut(app, field); model && *model != typed) {
    *model = typed;
    finish_field_edit(app, field);
  }
  entry.synced_text = field_model_text(app, field).value_or(std::string());
  if (focused_here && app.services.text_input)
    app.services.text_input->refresh_template_completions(app);
  cx.notify();
}

void on_paste(SelvorApp &app, FieldId field, input::HostedInput &entry, const std::string &text) {
  if (field.kind == FieldKind::Url) {
    if (input::is_curl_command(text)) {
      if (auto done = paste_curl_command(app, text); !done)
        set_status(app, done.error().message, true);
      return;
    }
    insert_into_input(entry.input, join_continued_lines(text));
    return;
  }
  // Pasted KEY=VALUE lines become rows of the lists that take them.
  if (const auto take = field_kind_row(field.kind).paste_rows; take && take(app, text))
    return;
  insert_into_input(entry.input, text);
}

} // namespace

// The focused row takes the first pair when it is an empty request variable row; every other
// pair goes to the end of the list, wherever the focus was.
bool paste_request_var_rows(SelvorApp &app, std::string_view text) {
  auto parsed = sidebar::parse_env_paste_rows(text);
  if (parsed.empty())
    return false;
  const FieldId focused = app.shell.focus.focused_field;
  RequestTab *tab = active_request_tab_mut(app.shell);
  if (!tab)
    return false;
  auto &rows = tab->request.vars.pre_request;
  std::size_t next = 0;
  std::size_t last = 0;
  if ((focused.kind == FieldKind::RequestVarKey || focused.kind == FieldKind::RequestVarValue) &&
      focused.row < rows.size() && rows[focused.row].key.empty() &&
      rows[focused.row].value.empty()) {
    rows[focused.row].key = std::move(parsed[0].first);
    rows[focused.row].value = std::move(parsed[0].second);
    last = focused.row;
    next = 1;
  }
  for (; next < parsed.size(); ++next) {
    EnvVar v;
    v.key = std::move(parsed[next].first);
    v.value = std::move(parsed[next].second);
    rows.push_back(std::move(v));
    last = rows.size() - 1;
  }
  app.shell.code_copied = false;
  focus_field(app.shell, field(FieldKind::RequestVarKey, last));
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  return true;
}

void finish_field_edit(SelvorApp &app, FieldId field) {
  app.shell.code_copied = false;
  const FieldKindRow &row = field_kind_row(field.kind);
  if (row.request_scoped) {
    panels::field_text_changed(app, field);
    app.shell.focus.unsaved_edit = true;
  }
  // The project entry of the last response no longer stands for what is being edited.
  if (!row.searches_view)
    app.sends.last_project_request_id.reset();
  if (row.after_edit)
    row.after_edit(app, field);
}

HostedFieldSettings hosted_field_settings(const SelvorApp &app, FieldKind kind) {
  const FieldKindRow &row = field_kind_row(kind);
  HostedFieldSettings s;
  s.placeholder = row.placeholder_of ? row.placeholder_of(app) : std::string(row.placeholder);
  s.mode = row.mode;
  s.passes_tab_and_newline = row.passes_tab_and_newline;
  s.passes_tab = row.passes_tab;
  s.reports_pastes = row.reports_pastes;
  if (!row.comment_prefix.empty())
    s.comment_prefix = std::string(row.comment_prefix);
  return s;
}

input::InputColors input_colors_from_theme(const SelvorApp &app) {
  // Only the selected theme is handed over (a list of one, built every frame without copying
  // the others); with no theme selected the inputs take their built-in colours.
  const ThemeList &list = app.themes;
  if (list.selected >= list.entries.size())
    return input::text_input_colors({}, 0);
  const ThemeColors &t = list.entries[list.selected].colors;
  auto rgba = [](ThemeRgba c) { return input::Rgba{c.red, c.green, c.blue, c.alpha}; };
  const input::ThemeFieldColors selected{rgba(t.text), rgba(t.accent), rgba(t.text_placeholder),
                                         rgba(t.accent_selection_soft)};
  return input::text_input_colors(std::span(&selected, 1), 0);
}

input::HostedKey hosted_key(const SelvorApp &app, FieldId field) {
  return {input::owner_key(field, field_owners(app)), field};
}

std::optional<gui::Entity<TextInput>> create_text_input(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                                        FieldId field) {
  AppTextInput *ti = app_text_input(app);
  if (!ti)
    return std::nullopt;
  HostedFieldSettings s = hosted_field_settings(app, field.kind);
  input::TextInputOptions options;
  options.mode = s.mode;
  options.placeholder = s.placeholder;
  options.text = field_model_text(app, field).value_or(std::string());
  options.colors = input_colors_from_theme(app);
  auto input = input::new_text_input(cx.app(), options);
  (void)input.update([&](TextInput &t, TextInput::Cx &icx) {
    t.filter_newlines = s.passes_tab_and_newline;
    t.is_commit_message = s.passes_tab;
    t.report_pastes = s.reports_pastes;
    t.comment_prefix = s.comment_prefix;
    icx.notify();
  });
  input::HostedInput entry;
  entry.input = input;
  entry.synced_text = options.text;
  entry.theme_colors = options.colors;
  const gui::EntityId id = input.id();
  entry.events = cx.subscribe<input::TextInputEvent>(
      input, [field, id](SelvorApp &a, const input::TextInputEvent &e, gui::Context<SelvorApp> &c) {
        on_input_event(a, field, id, e, c);
      });
  ti->hosted.put(hosted_key(app, field), std::move(entry));
  return input;
}

std::optional<gui::Entity<TextInput>>
hosted_field_input(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field) {
  AppTextInput *ti = app_text_input(app);
  if (!ti)
    return std::nullopt;
  if (auto *e = ti->hosted.entry(hosted_key(app, field)))
    return e->input;
  return create_text_input(app, cx, field);
}

bool focus_field_from_click(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                            gui::Point position, int click_count, gui::Window &window) {
  if (field.is_none() || field_kind_row(field.kind).holds_no_text)
    return false;
  if (!field_model_text(app, field))
    return false;
  auto input = hosted_field_input(app, cx, field);
  if (!input)
    return false;
  auto &focus = app.shell.focus;
  if (focus.focused_field.is_none() || focus.focused_field != field)
    focus_field(app.shell, field);
  app.shell.code_copied = false;
  (void)input->update([&](TextInput &t, TextInput::Cx &icx) {
    t.pending_click = std::make_pair(position, click_count);
    icx.notify();
  });
  if (!input->read().focus_handle.is_focused(window))
    input->read().focus_handle.focus(window);
  window.refresh();
  return true;
}

bool focus_field_from_keyboard(SelvorApp &app, gui::App &, bool backwards, gui::Window &window) {
  AppTextInput *ti = app_text_input(app);
  if (!ti)
    return false;
  const std::vector<FieldId> &order = ti->tab_order;
  auto at = std::find(order.begin(), order.end(), app.shell.focus.focused_field);
  if (at == order.end())
    return false;
  if (order.size() == 1)
    return true; // the only field: the focus stays where it can be seen
  const auto here = static_cast<std::size_t>(at - order.begin());
  const std::size_t n = order.size();
  const FieldId next = order[backwards ? (here + n - 1) % n : (here + 1) % n];
  if (!field_model_text(app, next))
    return false;
  focus_field(app.shell, next);
  // As a tab into a field does elsewhere: its whole text selected, ready to be replaced.
  const std::size_t size = field_model_text(app, next)->size();
  place_focused_caret(app, {size > 0, 0, size});
  if (auto input = ti->hosted.find(next, field_owners(app)))
    input->read().focus_handle.focus(window);
  window.refresh();
  return true;
}

void place_focused_caret(SelvorApp &app, InputSelection to) {
  auto &focus = app.shell.focus;
  AppTextInput *ti = app_text_input(app);
  if (auto input = ti ? ti->hosted.find(focus.focused_field, field_owners(app)) : std::nullopt) {
    const std::size_t anchor = to.has_selection ? to.anchor : to.cursor;
    (void)input->update([&](TextInput &t, TextInput::Cx &icx) {
      t.set_selection(std::min(anchor, to.cursor), std::max(anchor, to.cursor), to.cursor < anchor,
                      icx);
    });
    return;
  }
  focus.focused_input_cursor = to.cursor;
  focus.focused_input_selection = to.has_selection ? to : InputSelection{};
}

void on_input_event(SelvorApp &app, FieldId field, gui::EntityId sender,
                    const input::TextInputEvent &event, gui::Context<SelvorApp> &cx) {
  AppTextInput *ti = app_text_input(app);
  if (!ti)
    return;
  const input::HostedKey key = hosted_key(app, field);
  input::HostedInput *entry = ti->hosted.entry(key);
  // A replaced input, or one of a tab that is no longer active, changes nothing.
  if (!entry || entry->input.id() != sender)
    return;
  auto &focus = app.shell.focus;
  const bool focused_here = !focus.focused_field.is_none() && focus.focused_field == field;
  switch (event.kind) {
  case input::TextInputEventKind::changed:
    on_edited(app, field, *entry, focused_here, cx);
    break;
  case input::TextInputEventKind::focused:
    if (focused_here)
      break;
    {
      // The input took the focus itself (a click placed its caret): focusing the field from
      // here must not move that caret again.
      const InputSelection placed = selection_of(entry->input.read());
      focus_field(app.shell, field);
      if (selection_of(entry->input.read()) != placed)
        place_focused_caret(app, placed);
    }
    entry->focused = true;
    cx.notify();
    break;
  case input::TextInputEventKind::blurred: {
    if (!focused_here)
      break;
    // Focus moving to another field arrives as that field's own event.
    bool other_has_focus = false;
    ti->hosted.for_each([&](const input::HostedKey &k, input::HostedInput &e) {
      if (!(k == key) && e.input && e.input.read().had_focus)
        other_has_focus = true;
    });
    if (other_has_focus)
      break;
    drop_focus(app.shell);
    entry->focused = false;
    cx.notify();
    break;
  }
  case input::TextInputEventKind::selection_changed:
    if (focused_here) {
      if (app.services.text_input)
        app.services.text_input->refresh_completions_after_caret_move(app);
      cx.notify();
    }
    break;
  case input::TextInputEventKind::pasted:
    on_paste(app, field, *entry, event.text);
    break;
  }
}

void sync_hosted_fields(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window) {
  AppTextInput *ti = app_text_input(app);
  if (!ti)
    return;
  // The frame about to be drawn lists its fields afresh.
  ti->tab_order.clear();
  const input::InputColors colors = input_colors_from_theme(app);
  const std::optional<input::HostedKey> focused = focused_key(app);

  // Inputs of closed tabs and of rows that are gone go; the focused one always stays. Rows
  // still there keep theirs: dropped every frame, each visible row's input would be made again
  // on the next, losing its undo history and scroll.
  std::set<std::string> open_tabs;
  for (const auto &t : app.shell.tabs.request_tabs)
    open_tabs.insert(t.id);
  ti->hosted.drop_if([&](const input::HostedKey &k, const input::HostedInput &) {
    if (focused && k == *focused)
      return false;
    if (field_kind_row(k.field.kind).request_scoped && !open_tabs.contains(k.owner))
      return true;
    return field_kind_has_row(k.field.kind) && k.owner == app.shell.tabs.active_request_tab_id &&
           !field_model_text(app, k.field);
  });

  // Every input draws in the theme of this frame, also those a view gives no colours of its
  // own each frame (the URL, the body, the scripts), and those of other tabs and hidden panels.
  ti->hosted.for_each([&](const input::HostedKey &, input::HostedInput &e) {
    if (!e.input || e.theme_colors == colors)
      return;
    e.theme_colors = colors;
    (void)e.input.update([&](TextInput &t, TextInput::Cx &icx) { t.set_colors(colors, icx); });
  });

  // The active tab's request changed under its inputs (another request loaded into the tab,
  // a reload from disk, an undo of the root's own editing), or the environment panel's rows
  // under theirs (another list chosen): each input shows the text it edits again, focused or
  // not, so that typing never starts from another request's or list's text.
  ti->hosted.for_each([&](const input::HostedKey &k, input::HostedInput &e) {
    const FieldKindRow &row = field_kind_row(k.field.kind);
    if (!e.input || !row.follows_target ||
        (row.request_scoped && k.owner != app.shell.tabs.active_request_tab_id))
      return;
    auto model = field_model_text(app, k.field);
    if (!model || *model == e.synced_text)
      return;
    const bool is_focused = focused && k == *focused;
    (void)e.input.update([&](TextInput &t, TextInput::Cx &icx) {
      if (t.text == *model)
        return;
      t.set_text(*model, icx);
      // Another request's text is read from its first line.
      if (!is_focused)
        t.scroll_to_start();
    });
    e.synced_text = *model;
  });

  for (FieldKind kind : app_level_fields()) {
    const FieldId f = field(kind);
    auto model = field_model_text(app, f);
    if (!model)
      continue;
    auto input = hosted_field_input(app, cx, f);
    if (!input)
      continue;
    input::HostedInput *entry = ti->hosted.entry(hosted_key(app, f));
    const HostedFieldSettings s = hosted_field_settings(app, kind);
    const bool is_focused = focused && focused->field == f;
    (void)input->update([&](TextInput &t, TextInput::Cx &icx) {
      if (t.text != *model)
        t.set_text(*model, icx);
      t.set_placeholder(s.placeholder, icx);
      t.set_colors(colors, icx);
    });
    if (entry) {
      entry->synced_text = *model;
      entry->focused = is_focused;
    }
  }

  // The focused field's input holds the window focus; without a focused field the root does.
  // Typed and composed text reach only the input handler of the element that holds the window
  // focus, so the field that edits must hold it rather than the root.
  std::optional<input::HostedKey> with_focus;
  if (auto id = window.focused())
    with_focus = ti->hosted.field_for_focus(*id);
  ti->hosted.for_each([&](const input::HostedKey &k, input::HostedInput &e) {
    if (!(focused && k == *focused))
      e.focused = false;
  });
  if (focused) {
    input::HostedInput *entry = ti->hosted.entry(*focused);
    if (entry && !(with_focus && *with_focus == *focused)) {
      entry->focused = true;
      if (!entry->input.read().focus_requested)
        (void)entry->input.update([](TextInput &t, TextInput::Cx &) { t.focus_requested = true; });
    } else if (!entry && with_focus) {
      // The field focused by code (a new row) gets its input in this frame's render: until
      // then the root takes the keys, so that none land in the field that had the focus.
      app.shell.root_focus.focus(window);
      window.refresh();
    }
  } else if (with_focus) {
    app.shell.root_focus.focus(window);
  }
}

} // namespace selvor::shell
