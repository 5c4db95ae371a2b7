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

// The row as the file had it, with what changed set in it: its other keys keep their order
// and style.
YamlNode edited_item(YamlNode item, const EnvVar &row) {
  item.set("name", YamlNode::string_value(row.key));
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
    item.set("value", YamlNode::string_value(row.value));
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

// Only the value of a row changed and it sits alone at the end of one line: that line with the
// new value in the old value's quoting, as (line index, text). Anything else gives none.
std::optional<std::pair<std::size_t, std::string>>
value_only_edit(const YamlNode &item, const EnvVar &was, const EnvVar &now,
                const std::vector<std::string> &lines) {
  if (was.key != now.key || was.enabled != now.enabled || was.secret != now.secret ||
      was.kind != now.kind)
    return std::nullopt;
  const YamlNode *value = item.find("value");
  if (value && value->is_mapping() && now.kind)
    value = value->find("data");
  if (!value || !value->is_scalar() || value->mark.line == 0 || value->mark.column == 0 ||
      value->mark.line > lines.size())
    return std::nullopt;
  const std::size_t index = value->mark.line - 1;
  const std::string &line = lines[index];
  const std::size_t column = value->mark.column - 1;
  if (column >= line.size())
    return std::nullopt;
  const std::string_view rest = trim_unicode(std::string_view(line).substr(column));
  const auto style = value->is_string() ? value->style : yaml::ScalarStyle::plain;
  // The old scalar must end the line: no comment after it, no text on the lines below.
  const bool quoted =
      style == yaml::ScalarStyle::single_quoted || style == yaml::ScalarStyle::double_quoted;
  if (quoted ? rest.size() < 2 || rest.back() != rest.front()
             : rest.find(" #") != std::string_view::npos || rest.empty())
    return std::nullopt;
  auto written = scalar_text(now.value, quoted ? style : yaml::ScalarStyle::plain);
  if (!written)
    return std::nullopt;
  return std::pair(index, line.substr(0, column) + *written);
}

std::optional<std::vector<std::string>> item_lines(const YamlNode &item, std::size_t indent) {
  auto text = yaml::yaml_document_text(YamlNode::sequence_value({item}));
  if (!text)
    return std::nullopt;
  std::string_view view = *text;
  while (view.starts_with("---\n"))
    view.remove_prefix(4);
  auto lines = split_text(view).lines;
  while (!lines.empty() && is_blank(lines.back()))
    lines.pop_back();
  if (lines.empty() || !lines.front().starts_with("- "))
    return std::nullopt;
  for (auto &line : lines)
    if (!line.empty())
      line.insert(0, indent, ' ');
  return lines;
}

} // namespace

std::optional<std::string> patch_environment_rows(std::string_view existing,
                                                  const std::vector<EnvVar> &rows) {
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
  const std::size_t kept = std::min(n, rows.size());
  for (std::size_t i = 0; i < kept; ++i) {
    if (same_row((*current)[i], rows[i])) {
      copy(starts[i], content_end(i));
    } else if (auto line = value_only_edit(variables->items[i], (*current)[i], rows[i], text.lines);
               line && line->first >= starts[i] && line->first < content_end(i)) {
      copy(starts[i], content_end(i));
      out[out.size() - (content_end(i) - line->first)] = line->second;
    } else {
      auto lines = item_lines(edited_item(variables->items[i], rows[i]), indent);
      if (!lines)
        return std::nullopt;
      out.insert(out.end(), lines->begin(), lines->end());
    }
    // Blank lines between rows stay; those after the last row follow the added ones.
    if (i + 1 < kept)
      copy(content_end(i), range_end(i));
  }
  for (std::size_t i = kept; i < rows.size(); ++i) {
    auto lines = item_lines(new_item(rows[i]), indent);
    if (!lines)
      return std::nullopt;
    out.insert(out.end(), lines->begin(), lines->end());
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
