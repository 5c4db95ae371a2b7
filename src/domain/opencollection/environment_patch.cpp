#include "domain/opencollection/environment_patch.h"

#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/oc_text.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/opencollection/text_patch.h"
#include "domain/text/blank.h"
#include "domain/yaml/yaml_writer.h"

#include <algorithm>

namespace selvor::opencollection {

namespace {

struct TextLines {
  std::vector<std::string> lines;
  bool crlf = false;
  bool final_newline = false;
};

TextLines split_text(std::string_view text) {
  TextLines out;
  out.crlf = text.find("\r\n") != std::string_view::npos;
  out.final_newline = text.ends_with('\n');
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    out.lines.emplace_back(line);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return out;
}

std::string join_text(const std::vector<std::string> &lines, bool crlf, bool final_newline) {
  const std::string_view eol = crlf ? "\r\n" : "\n";
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || final_newline)
      out += eol;
  }
  return out;
}

bool same_row(const EnvVar &a, const EnvVar &b) {
  return a.key == b.key && a.value == b.value && a.enabled == b.enabled && a.secret == b.secret &&
         a.kind == b.kind;
}

bool same_rows(const std::vector<EnvVar> &a, const std::vector<EnvVar> &b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_row(a[i], b[i]))
      return false;
  return true;
}

std::optional<std::vector<EnvVar>> rows_of(std::string_view text) {
  auto file = environment_file_from_text(text);
  if (!file || !file->variables)
    return std::nullopt;
  return env_vars_from_rows(*file->variables);
}

void set_flag(YamlNode &item, std::string_view key, bool value, bool unstated) {
  if (item.find(key) || value != unstated)
    item.set(key, YamlNode::bool_value(value));
}

// A new row as the writer writes one.
YamlNode new_item(EnvVar row) {
  row.local = false;
  return variable_rows_to_yaml({row}).items.front();
}

yaml::ScalarStyle kept_style(yaml::ScalarStyle style, const std::string &was,
                             const std::string &now);

// The row as the file had it, with what changed set in it: its other keys keep their order
// and style.
YamlNode edited_item(YamlNode item, const EnvVar &row) {
  const YamlNode *name = item.find("name");
  item.set("name",
           YamlNode::string_value(row.key, name && name->is_string()
                                               ? kept_style(name->style, name->text, row.key)
                                               : yaml::ScalarStyle::any));
  YamlNode *value = item.find("value");
  if (row.kind) {
    const YamlNode fresh = new_item(row);
    const YamlNode &typed = *fresh.find("value");
    YamlNode *data = value && value->is_mapping() ? value->find("data") : nullptr;
    if (data) {
      const yaml::ScalarStyle style = data->is_string() ? data->style : yaml::ScalarStyle::any;
      *data = YamlNode::string_value(row.value, style);
      if (const YamlNode *type = value->find("type"); !type || *type != *typed.find("type"))
        value->set("type", *typed.find("type"));
    } else {
      item.set("value", typed);
    }
  } else if (value || !row.value.empty()) {
    // A quoted value stays quoted as it was.
    const yaml::ScalarStyle style = value && value->is_string()
                                        ? kept_style(value->style, value->text, row.value)
                                        : yaml::ScalarStyle::any;
    item.set("value", YamlNode::string_value(row.value, style));
  }
  set_flag(item, "enabled", row.enabled, true);
  set_flag(item, "secret", row.secret, false);
  return item;
}

// The end of the block that starts at `start`: the next line flush with the margin that is
// neither blank, a comment, nor a row of a sequence written flush with its key.
LineRange find_block_end(const std::vector<std::string> &lines, std::size_t start) {
  std::size_t end = start + 1;
  while (end < lines.size()) {
    const std::string &line = lines[end];
    if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '#' && line[0] != '-' &&
        !is_blank(line))
      break;
    ++end;
  }
  while (end > start + 1 && is_blank(lines[end - 1]))
    --end;
  return {start, end};
}

// `text` written as a scalar of the given style on one line, or none.
std::optional<std::string> scalar_text(const std::string &text, yaml::ScalarStyle style) {
  if (text.find_first_of("\n\r") != std::string::npos)
    return std::nullopt;
  if (style == yaml::ScalarStyle::single_quoted) {
    std::string out = "'";
    for (char c : text)
      out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }
  if (style == yaml::ScalarStyle::double_quoted) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\')
        out += '\\';
      if (static_cast<unsigned char>(c) < 0x20)
        return std::nullopt;
      out += c;
    }
    return out + "\"";
  }
  // Plain as the writer would write it: quoted where plain text would read as something else.
  auto written = yaml::yaml_document_text(YamlNode::string_value(text));
  if (!written)
    return std::nullopt;
  std::string_view view = *written;
  while (view.starts_with("---"))
    view.remove_prefix(view.find('\n') == std::string_view::npos ? view.size()
                                                                 : view.find('\n') + 1);
  while (!view.empty() && (view.back() == '\n' || view.back() == ' '))
    view.remove_suffix(1);
  if (view.ends_with("\n..."))
    view.remove_suffix(4);
  if (view.empty() || view.find('\n') != std::string_view::npos)
    return std::nullopt;
  return std::string(view);
}

bool is_quoted(yaml::ScalarStyle style) {
  return style == yaml::ScalarStyle::single_quoted || style == yaml::ScalarStyle::double_quoted;
}

// Whether `text` written plain would read back as something else, so that it must be quoted.
bool needs_quotes(const std::string &text) {
  auto plain = scalar_text(text, yaml::ScalarStyle::plain);
  return !plain || plain->starts_with('\'') || plain->starts_with('"');
}

// The quoting a scalar keeps when its text changes from `was` to `now`. Quotes the old text did
// not need were the user's choice and stay; quotes it needed (a half-typed "http:" saved on the
// way, a name "2") go once the new text reads the same without them.
yaml::ScalarStyle kept_style(yaml::ScalarStyle style, const std::string &was,
                             const std::string &now) {
  if (!is_quoted(style) || !needs_quotes(was) || needs_quotes(now))
    return style;
  return yaml::ScalarStyle::any;
}

// `node`, a scalar alone at the end of its line, written as `text` in its old quoting: that line
// as (line index, text), or none.
std::optional<std::pair<std::size_t, std::string>>
scalar_line_edit(const YamlNode *node, const std::string &text,
                 const std::vector<std::string> &lines) {
  if (!node || !node->is_scalar() || node->mark.line == 0 || node->mark.column == 0 ||
      node->mark.line > lines.size())
    return std::nullopt;
  const std::size_t index = node->mark.line - 1;
  const std::string &line = lines[index];
  const std::size_t column = node->mark.column - 1;
  if (column >= line.size())
    return std::nullopt;
  const std::string_view rest = trim_unicode(std::string_view(line).substr(column));
  const auto style = node->is_string() ? node->style : yaml::ScalarStyle::plain;
  // The old scalar must end the line: no comment after it, no text on the lines below.
  const bool quoted = is_quoted(style);
  if (quoted ? rest.size() < 2 || rest.back() != rest.front()
             : rest.find(" #") != std::string_view::npos || rest.empty())
    return std::nullopt;
  const auto keep = quoted ? kept_style(style, node->text, text) : yaml::ScalarStyle::plain;
  auto written = scalar_text(text, is_quoted(keep) ? keep : yaml::ScalarStyle::plain);
  if (!written)
    return std::nullopt;
  return std::pair(index, line.substr(0, column) + *written);
}

// Only the name or the value of a row changed, each alone at the end of its line: those lines
// in their old quoting. Anything else gives none.
std::optional<std::vector<std::pair<std::size_t, std::string>>>
scalar_only_edit(const YamlNode &item, const EnvVar &was, const EnvVar &now,
                 const std::vector<std::string> &lines) {
  if (was.enabled != now.enabled || was.secret != now.secret || was.kind != now.kind)
    return std::nullopt;
  std::vector<std::pair<std::size_t, std::string>> out;
  if (was.key != now.key) {
    auto line = scalar_line_edit(item.find("name"), now.key, lines);
    if (!line)
      return std::nullopt;
    out.push_back(std::move(*line));
  }
  if (was.value != now.value) {
    const YamlNode *value = item.find("value");
    if (value && value->is_mapping() && now.kind)
      value = value->find("data");
    auto line = scalar_line_edit(value, now.value, lines);
    if (!line || (!out.empty() && out.front().first == line->first))
      return std::nullopt;
    out.push_back(std::move(*line));
  }
  return out;
}

} // namespace

std::optional<std::string> patch_environment_rows(std::string_view existing,
                                                  const std::vector<EnvVar> &all_rows) {
  // A row without a name (one just added in the panel) does not read back from a file: it is
  // written once it has one, and until then the file stays as it is.
  std::vector<EnvVar> rows;
  for (const EnvVar &row : all_rows)
    if (!is_blank(row.key))
      rows.push_back(row);
  auto root = root_mapping_from_text(existing);
  auto current = rows_of(existing);
  if (!root || !current)
    return std::nullopt;
  if (same_rows(*current, rows))
    return std::string(existing);
  const YamlNode *variables = root->find("variables");
  if (!variables || !variables->is_sequence() || variables->items.empty() || rows.empty() ||
      variables->items.size() != current->size())
    return std::nullopt;
  TextLines text = split_text(existing);
  auto block = find_top_level_block(text.lines, "variables");
  if (!block)
    return std::nullopt;
  // Rows written flush with the key ("- name: ...") belong to it too.
  if (block->second < text.lines.size() && text.lines[block->second].starts_with('-'))
    block = find_block_end(text.lines, block->first);
  // Where each row's lines begin: its "- " line, inside the block, in order.
  const std::size_t n = variables->items.size();
  std::vector<std::size_t> starts;
  std::size_t indent = 0;
  for (const YamlNode &item : variables->items) {
    if (!item.is_mapping() || item.mark.line == 0)
      return std::nullopt;
    const std::size_t line = item.mark.line - 1;
    if (line <= block->first || line >= block->second || (!starts.empty() && line <= starts.back()))
      return std::nullopt;
    const std::string &s = text.lines[line];
    const auto dash = s.find_first_not_of(' ');
    if (dash == std::string::npos || s[dash] != '-' || (!starts.empty() && dash != indent))
      return std::nullopt;
    indent = dash;
    starts.push_back(line);
  }
  // A row's own lines, without the blank and comment lines after it.
  auto content_end = [&](std::size_t i) {
    std::size_t end = i + 1 < n ? starts[i + 1] : block->second;
    while (end > starts[i] + 1 &&
           (is_blank(text.lines[end - 1]) || trim_unicode(text.lines[end - 1]).starts_with('#')))
      --end;
    return end;
  };
  auto range_end = [&](std::size_t i) { return i + 1 < n ? starts[i + 1] : block->second; };

  std::vector<std::string> out(text.lines.begin(),
                               text.lines.begin() + static_cast<std::ptrdiff_t>(starts[0]));
  auto copy = [&](std::size_t from, std::size_t to) {
    out.insert(out.end(), text.lines.begin() + static_cast<std::ptrdiff_t>(from),
               text.lines.begin() + static_cast<std::ptrdiff_t>(to));
  };
  // Rows matched to the file's by a longest common run of unchanged rows; between two matches
  // the rows pair up in order as edits, and what is left over was added or removed there.
  const std::size_t m = rows.size();
  std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      common[i][j] = same_row((*current)[i], rows[j])
                         ? common[i + 1][j + 1] + 1
                         : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::optional<std::size_t>> becomes(n);       // none: the row goes
  std::vector<std::vector<std::size_t>> added_after(n + 1); // [0]: before the first row
  std::size_t previous = 0; // one past the last row matched or edited
  std::vector<std::size_t> gone, added;
  auto close_gap = [&] {
    const std::size_t paired = std::min(gone.size(), added.size());
    for (std::size_t k = 0; k < paired; ++k)
      becomes[gone[k]] = added[k];
    const std::size_t anchor = paired > 0 ? gone[paired - 1] + 1 : previous;
    for (std::size_t k = paired; k < added.size(); ++k)
      added_after[anchor].push_back(added[k]);
    gone.clear();
    added.clear();
  };
  for (std::size_t i = 0, j = 0; i < n || j < m;) {
    if (i < n && j < m && same_row((*current)[i], rows[j]) &&
        common[i][j] == common[i + 1][j + 1] + 1) {
      close_gap();
      becomes[i] = j;
      previous = ++i;
      ++j;
    } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
      gone.push_back(i++);
    } else {
      added.push_back(j++);
    }
  }
  close_gap();

  auto add_rows = [&](const std::vector<std::size_t> &which) {
    for (std::size_t j : which) {
      auto lines = render_item_lines(new_item(rows[j]), indent);
      if (!lines)
        return false;
      out.insert(out.end(), lines->begin(), lines->end());
    }
    return true;
  };
  if (!add_rows(added_after[0]))
    return std::nullopt;
  for (std::size_t i = 0; i < n; ++i) {
    if (!becomes[i])
      continue;
    const EnvVar &row = rows[*becomes[i]];
    if (same_row((*current)[i], row)) {
      copy(starts[i], content_end(i));
    } else if (auto edits = scalar_only_edit(variables->items[i], (*current)[i], row, text.lines);
               edits && std::ranges::all_of(*edits, [&](const auto &e) {
                 return e.first >= starts[i] && e.first < content_end(i);
               })) {
      copy(starts[i], content_end(i));
      for (const auto &[at, line] : *edits)
        out[out.size() - (content_end(i) - at)] = line;
    } else {
      auto lines = render_item_lines(edited_item(variables->items[i], row), indent);
      if (!lines)
        return std::nullopt;
      out.insert(out.end(), lines->begin(), lines->end());
    }
    if (!add_rows(added_after[i + 1]))
      return std::nullopt;
    // Blank lines between rows stay; those after the last row follow the added ones.
    if (i + 1 < n)
      copy(content_end(i), range_end(i));
  }
  copy(content_end(n - 1), text.lines.size());
  auto patched = join_text(out, text.crlf, text.final_newline);
  // Whatever the lines did not show (a flow-style row, a comment inside a row) is caught here.
  auto back = rows_of(patched);
  auto back_root = root_mapping_from_text(patched);
  if (!back || !same_rows(*back, rows) || !back_root ||
      (root->find("name") == nullptr) != (back_root->find("name") == nullptr) ||
      (root->find("name") && *root->find("name") != *back_root->find("name")))
    return std::nullopt;
  return patched;
}

std::optional<std::string> patch_environment_name(std::string_view existing,
                                                  std::string_view name) {
  auto root = root_mapping_from_text(existing);
  if (!root || !root->is_mapping())
    return std::nullopt;
  const auto rows = rows_of(existing);
  set_or_remove_key(*root, "name", YamlNode::string_value(std::string(name)));
  auto patched = patch_yaml_text(existing, *root, {"name"}, {});
  if (!patched)
    return std::nullopt;
  auto file = environment_file_from_text(*patched);
  if (!file || !file->name || *file->name != name ||
      rows_of(*patched).has_value() != rows.has_value() ||
      (rows && !same_rows(*rows_of(*patched), *rows)))
    return std::nullopt;
  return std::move(*patched);
}

} // namespace selvor::opencollection
