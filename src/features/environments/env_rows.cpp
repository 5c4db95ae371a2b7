/*
 * Reads and changes the rows of the variable list that the environment panel edits. Cell text goes
 * through a field's binding: env_row_text reads the bound list, or the panel's current list when
 * there is no binding, while env_row_text_mut hands out text only for a bound field whose row
 * still matches. The commands that add, remove or toggle a row work by index on the panel's
 * current list, and save the profile once they have changed something. A paste is first parsed
 * into key and value pairs, then put into the list of the focused cell.
 */
#include "features/environments/env_rows.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "features/environments/env_editing.h"
#include "features/environments/environment_actions.h"
#include "shell/focus.h"

namespace selvor::sidebar {

namespace {

bool is_row_field(FieldKind k) { return k == FieldKind::EnvVarKey || k == FieldKind::EnvVarValue; }

// Null when no list is being edited or the row is past its end, so the toggles can skip both the
// change and the save. The pointer goes into the vector and must not be kept across an insert or
// erase.
EnvVar *row_mut(SelvorApp &app, std::size_t row) {
  if (!editing_variables(app) || row >= editing_variables(app)->size())
    return nullptr;
  auto *rows = editing_variables_mut(app);
  return rows ? &(*rows)[row] : nullptr;
}

} // namespace

const std::string *env_row_text(const SelvorApp &app, FieldId field) {
  if (!is_row_field(field.kind))
    return nullptr;
  // A bound field reads its own row; any other cell the list the panel shows.
  const std::vector<EnvVar> *rows = nullptr;
  if (const EnvFieldBinding *b = env_field_binding(app, field))
    rows = target_variables(app, b->target);
  else
    rows = editing_variables(app);
  if (!rows || field.row >= rows->size())
    return nullptr;
  const EnvVar &v = (*rows)[field.row];
  return field.kind == FieldKind::EnvVarKey ? &v.key : &v.value;
}

// A focused cell without a binding is bound here, on its first write. After that the list must
// still exist, the row must be in range and the row's other cell must still hold the text noted in
// the binding; otherwise the result is null and nothing can be written.
std::string *env_row_text_mut(SelvorApp &app, FieldId field) {
  if (!is_row_field(field.kind))
    return nullptr;
  // Only a bound field writes, and only into the row it opened on; gone, it writes nothing.
  if (!env_field_binding(app, field) && app.shell.focus.focused_field == field)
    bind_focused_env_field(app);
  const EnvFieldBinding *b = env_field_binding(app, field);
  if (!b)
    return nullptr;
  const auto *rows = target_variables(app, b->target);
  if (!rows || field.row >= rows->size())
    return nullptr;
  const EnvVar &now = (*rows)[field.row];
  // The row is recognised by the cell that is not being typed in. A key cell bound while the value
  // was "abc" gets null once that place holds a row with the value "xyz", so typing can't land in
  // a different variable.
  if ((field.kind == FieldKind::EnvVarKey ? now.value : now.key) != b->row_mark)
    return nullptr;
  EnvVar &v = (*target_variables_mut(app, b->target))[field.row];
  return field.kind == FieldKind::EnvVarKey ? &v.key : &v.value;
}

namespace {

// The target must still lead to a list, and the first collection with its id decides by whether
// its linked path is set. A collection's own variables are a different kind and give false.
bool linked_environment(const SelvorApp &app, const std::optional<EnvTarget> &t) {
  if (!t || t->kind != EnvTargetKind::collection_environment || !target_variables(app, *t))
    return false;
  for (const auto &c : app.collections())
    if (c.id == t->collection_id)
      return !c.linked_path.empty();
  return false;
}

} // namespace

bool editing_linked_environment(const SelvorApp &app) {
  return linked_environment(app, env_panel_target(app));
}

void add_env_variable_row(SelvorApp &app) {
  auto *rows = editing_variables_mut(app);
  if (!rows)
    return;
  // The row is added before the focus moves, because the focused field is named by the new last
  // index.
  EnvVar v;
  v.enabled = true;
  rows->push_back(v);
  shell::focus_field(app.shell, field(FieldKind::EnvVarKey, rows->size() - 1));
  save_profile(app);
}

void remove_env_variable_row(SelvorApp &app, std::size_t row) {
  if (!editing_variables(app) || row >= editing_variables(app)->size())
    return;
  auto *rows = editing_variables_mut(app);
  rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(row));
  // Fields are known by row index, and the erase moves later rows up by one. With row 2 removed, a
  // focus on row 4 would now name the former row 5, so it is dropped; a focus on row 1 still names
  // the same row and stays.
  FieldId f = app.shell.focus.focused_field;
  if (is_row_field(f.kind) && f.row >= row)
    shell::drop_focus(app.shell);
  save_profile(app);
}

// The focus has to be set first, since the binding is made for whichever field is focused.
void focus_env_panel_field(SelvorApp &app, FieldId field) {
  shell::focus_field(app.shell, field);
  bind_focused_env_field(app);
}

// An index past the end still closes the overlays but leaves the list unchanged.
void delete_env_variable_row(SelvorApp &app, std::size_t row) {
  shell::dismiss_overlays(app.shell);
  remove_env_variable_row(app, row);
}

void toggle_env_variable_enabled(SelvorApp &app, std::size_t row) {
  if (EnvVar *v = row_mut(app, row)) {
    v->enabled = !v->enabled;
    save_profile(app);
  }
}

void toggle_env_variable_secret(SelvorApp &app, std::size_t row) {
  if (EnvVar *v = row_mut(app, row)) {
    v->secret = !v->secret;
    save_profile(app);
  }
}

void toggle_env_variable_local(SelvorApp &app, std::size_t row) {
  if (!editing_linked_environment(app))
    return;
  if (EnvVar *v = row_mut(app, row)) {
    v->local = !v->local;
    save_profile(app);
  }
}

namespace {

// Letters and "_" may stand anywhere, digits only after the first character: "KEY_2" passes,
// "2KEY" and "my-key" do not.
bool key_char(char c, bool first) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  return letter || (!first && c >= '0' && c <= '9');
}

// The line is split at its first "=", so later ones belong to the value: `export TOKEN = "a=b"`
// loses the prefix, then gives the key TOKEN and the value a=b. A key with a character outside
// key_char rejects the line.
std::optional<std::pair<std::string, std::string>> paste_row(std::string_view line) {
  line = trim_ascii(line);
  if (line.empty() || line.front() == '#')
    return std::nullopt;
  if (line.size() > 6 && line.starts_with("export "))
    line.remove_prefix(7);
  const auto eq = line.find('=');
  if (eq == std::string_view::npos)
    return std::nullopt;
  const std::string_view key = trim_ascii(line.substr(0, eq));
  if (key.empty())
    return std::nullopt;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (!key_char(key[i], i == 0))
      return std::nullopt;
  // Nothing after the "=" is a valid empty value. Quotes come off only when the first and last
  // characters match, and the length check keeps a lone quote character as it is. A "#" after a
  // value is not treated as a comment.
  std::string_view value = trim_ascii(line.substr(eq + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::pair{std::string(key), std::string(value)};
}

} // namespace

std::vector<std::pair<std::string, std::string>> parse_env_paste_rows(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!text.empty()) {
    // Without a further newline the rest of the text is the last line, and the empty remainder
    // ends the loop. Lines that give no row are skipped, not treated as a failure.
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (auto row = paste_row(line))
      out.push_back(std::move(*row));
  }
  // One line stays text: a single value pasted into a cell ("abc==", "a=b") is not cut into a
  // row; a .env text has several lines.
  if (out.size() < 2)
    out.clear();
  return out;
}

// False means that nothing was changed.
bool paste_env_rows(SelvorApp &app, std::string_view text) {
  auto parsed = parse_env_paste_rows(text);
  if (parsed.empty())
    return false;
  // The rows go into the list of the cell pasted into.
  const FieldId focused = app.shell.focus.focused_field;
  std::optional<EnvTarget> target = env_panel_target(app);
  if (const EnvFieldBinding *b = env_field_binding(app, focused))
    target = b->target;
  auto *rows = target ? target_variables_mut(app, *target) : nullptr;
  if (!rows)
    return false;
  // Pasted env-file lines are often secrets: in a linked collection they stay in its
  // .local.yml, out of the files that git shares, and the status says so.
  const bool local = linked_environment(app, target);
  // `next` is the first parsed pair still to be appended, `last` the row that gets the focus at
  // the end.
  std::size_t next = 0;
  std::size_t last = 0;
  if ((focused.kind == FieldKind::EnvVarKey || focused.kind == FieldKind::EnvVarValue) &&
      focused.row < rows->size() && (*rows)[focused.row].key.empty() &&
      (*rows)[focused.row].value.empty()) {
    // The empty row keeps its enabled and secret flags, and a local flag already set stays set.
    // Three pairs pasted into the empty second row of a two-row list fill row 1 and append rows 2
    // and 3.
    EnvVar &row = (*rows)[focused.row];
    row.key = std::move(parsed[0].first);
    row.value = std::move(parsed[0].second);
    row.local = row.local || local;
    last = focused.row;
    next = 1;
  }
  for (; next < parsed.size(); ++next) {
    // Existing keys are not searched, so a pasted key that is already in the list becomes another
    // row.
    EnvVar v;
    v.key = std::move(parsed[next].first);
    v.value = std::move(parsed[next].second);
    v.enabled = true;
    v.local = local;
    rows->push_back(std::move(v));
    last = rows->size() - 1;
  }
  shell::focus_field(app.shell, field(FieldKind::EnvVarKey, last));
  save_profile(app);
  const std::string count =
      std::to_string(parsed.size()) + (parsed.size() == 1 ? " variable" : " variables");
  set_status(app,
             local ? "Pasted " + count + ", kept on this machine (.local.yml)" : "Pasted " + count);
  return true;
}

} // namespace selvor::sidebar
