#include "domain/opencollection/text_patch.h"

#include "base/try.h"
#include "domain/opencollection/oc_text.h"
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_writer.h"

#include <algorithm>
#include <cstdint>

namespace selvor::opencollection {

std::expected<YamlNode, Error> root_mapping_from_text(std::string_view text) {
  if (is_blank(text)) {
    return YamlNode::mapping_value();
  }
  auto node = yaml::parse_yaml_document(text);
  if (!node) {
    return std::unexpected("invalid YAML: " + node.error().text());
  }
  if (node->is_null() && !node->is_tagged()) {
    return YamlNode::mapping_value();
  }
  if (!node->is_mapping() || node->is_tagged()) {
    return std::unexpected(std::string("file is not a YAML mapping"));
  }
  return std::move(*node);
}

YamlNode &mapping_entry(YamlNode &mapping, std::string_view key) {
  YamlNode *existing = mapping.find(key);
  if (!existing) {
    mapping.set(key, YamlNode::mapping_value());
    return mapping.entries.back().value;
  }
  if (!existing->is_mapping()) {
    *existing = YamlNode::mapping_value();
  }
  return *existing;
}

void set_or_remove_key(YamlNode &mapping, std::string_view key, std::optional<YamlNode> value) {
  if (value) {
    mapping.set(key, std::move(*value));
  } else {
    mapping.remove_moving_last(key);
  }
}

namespace {

struct Lines {
  std::vector<std::string> lines;
  // A file written with CRLF keeps them: turning every line into LF would rewrite untouched
  // lines of a user's file.
  bool crlf = false;
};

Lines split_lines(std::string_view text) {
  Lines out;
  out.crlf = text.find("\r\n") != std::string_view::npos;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    std::string_view line = text.substr(start, last ? text.size() - start : end - start);
    if (!last && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    out.lines.emplace_back(line);
    if (last) {
      break;
    }
    start = end + 1;
  }
  return out;
}

std::size_t leading_spaces(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') {
    ++n;
  }
  return n;
}

std::string_view ltrim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : s.substr(first);
}

std::string_view rtrim(std::string_view s) {
  const auto last = s.find_last_not_of(" \t\r");
  return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

bool is_item_line(std::string_view line) {
  const std::string_view t = ltrim(line);
  return t.starts_with("- ") || trim_unicode(t) == "-";
}

bool is_comment(std::string_view line) { return ltrim(line).starts_with('#'); }

bool opens_block(std::string_view line) {
  return rtrim(line).ends_with(':') && !ltrim(line).starts_with('-');
}

// Whether the line's value starts a block scalar ("key: |", "- key: >-"), whose deeper lines
// are text, not YAML structure.
bool opens_block_scalar(std::string_view line) {
  std::string_view t = rtrim(line);
  const auto colon = t.rfind(": ");
  if (colon == std::string_view::npos)
    return false;
  t = ltrim(t.substr(colon + 2));
  if (const auto hash = t.find(" #"); hash != std::string_view::npos)
    t = rtrim(t.substr(0, hash));
  return !t.empty() && (t[0] == '|' || t[0] == '>') &&
         t.find_first_not_of("|>+-0123456789") == std::string_view::npos;
}

// How far in from its key the file writes sequence items (0 when flush; none when it has no
// sequence), taken from its first sequence outside block scalars.
std::optional<std::size_t> sequence_offset(const std::vector<std::string> &lines) {
  std::optional<std::size_t> scalar;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string &line = lines[i];
    if (is_blank(line))
      continue;
    const std::size_t indent = leading_spaces(line);
    if (scalar) {
      if (indent > *scalar)
        continue;
      scalar.reset();
    }
    if (opens_block_scalar(line)) {
      scalar = indent;
      continue;
    }
    if (opens_block(line) && is_item_line(lines[i + 1])) {
      const std::size_t item = leading_spaces(lines[i + 1]);
      return item > indent ? item - indent : 0;
    }
  }
  return std::nullopt;
}

bool is_top_level(std::string_view line) {
  return line.empty() || (line[0] != ' ' && line[0] != '\t');
}

std::expected<std::vector<std::string>, Error>
render_entry(std::string_view key, const YamlNode &value, std::size_t offset) {
  YamlNode single = YamlNode::mapping_value();
  single.set(key, value);
  auto text = yaml::yaml_document_text(single);
  if (!text) {
    return std::unexpected("can't write YAML: " + text.error().text());
  }
  std::string_view view = *text;
  while (view.starts_with("---\n")) {
    view.remove_prefix(4);
  }
  auto lines =
      split_lines(rtrim(std::string_view(view).substr(0, view.find_last_not_of(" \t\r\n") + 1)));
  return offset > 0 ? indent_nested_sequences(lines.lines, offset) : lines.lines;
}

std::string join(const std::vector<std::string> &lines, bool crlf) {
  const std::string_view eol = crlf ? "\r\n" : "\n";
  std::string out;
  for (const auto &line : lines) {
    out += line;
    out += eol;
  }
  return out.empty() ? std::string(eol) : out;
}

struct Child {
  std::string key;
  std::size_t line;
};

std::vector<Child> http_children(const std::vector<std::string> &lines, LineRange block,
                                 std::size_t indent) {
  std::vector<Child> children;
  for (std::size_t i = block.first + 1; i < block.second; ++i) {
    const std::string &line = lines[i];
    if (is_blank(line) || leading_spaces(line) != indent) {
      continue;
    }
    const std::string_view rest = std::string_view(line).substr(indent);
    if (rest.empty() || rest[0] == '#' || rest[0] == '-' ||
        rest.find(':') == std::string_view::npos) {
      continue;
    }
    std::string_view key = rest.substr(0, rest.find(':'));
    while (!key.empty() && (key.front() == '"' || key.front() == '\'')) {
      key.remove_prefix(1);
    }
    while (!key.empty() && (key.back() == '"' || key.back() == '\'')) {
      key.remove_suffix(1);
    }
    children.push_back({std::string(key), i});
  }
  return children;
}

// A plain scalar the writer chose that reads back as text, not as a number, boolean or null:
// quoting it keeps its meaning.
bool plain_text_scalar(std::string_view text) {
  if (text.empty() ||
      std::string_view("\"'|>[{&*!%@`#-?:,").find(text.front()) != std::string_view::npos)
    return false;
  static constexpr std::string_view words[] = {"true",  "false", "null", "~",     "True",
                                               "False", "Null",  "TRUE", "FALSE", "NULL"};
  if (std::ranges::find(words, text) != std::end(words))
    return false;
  const bool numeric = std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == 'e' || c == 'E' || c == '_';
  });
  return !numeric && !text.starts_with("0x") && !text.starts_with("0o") && text != ".inf" &&
         text != ".nan";
}

enum class ScalarQuotes : std::uint8_t { plain, single, double_ };

struct InlineScalar {
  ScalarQuotes quotes = ScalarQuotes::plain;
  std::string text;
};

bool has_control(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && c != '\t') || b == 0x7F;
  });
}

// A one-line scalar value as written after `key: `, and the text it reads back as. A double-
// quoted value is read only when its escapes are \" and \\; anything else gives none.
std::optional<InlineScalar> read_inline_scalar(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
    value.remove_suffix(1);
  if (value.empty())
    return std::nullopt;
  InlineScalar out;
  const char q = value.front();
  if (q == '\'' || q == '"') {
    if (value.size() < 2 || value.back() != q)
      return std::nullopt;
    const std::string_view inner = value.substr(1, value.size() - 2);
    out.quotes = q == '\'' ? ScalarQuotes::single : ScalarQuotes::double_;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      const char c = inner[i];
      if (q == '\'' && c == '\'') {
        if (i + 1 == inner.size() || inner[i + 1] != '\'')
          return std::nullopt;
        ++i;
      } else if (q == '"' && c == '"') {
        return std::nullopt;
      } else if (q == '"' && c == '\\') {
        if (i + 1 == inner.size() || (inner[i + 1] != '"' && inner[i + 1] != '\\'))
          return std::nullopt;
        out.text += inner[++i];
        continue;
      }
      out.text += c;
    }
    return out;
  }
  if (!plain_text_scalar(value) || value.find(" #") != std::string_view::npos)
    return std::nullopt;
  out.text = std::string(value);
  return out;
}

// `text` in the given quoting, or none when that quoting would not read back as `text`.
std::optional<std::string> write_inline_scalar(std::string_view text, ScalarQuotes quotes) {
  if (has_control(text))
    return std::nullopt;
  if (quotes == ScalarQuotes::plain) {
    const bool fits = plain_text_scalar(text) && text.back() != ' ' && text.back() != ':' &&
                      text.front() != ' ' && text.find(": ") == std::string_view::npos &&
                      text.find(" #") == std::string_view::npos &&
                      text.find('\t') == std::string_view::npos;
    return fits ? std::optional<std::string>(text) : std::nullopt;
  }
  const char q = quotes == ScalarQuotes::single ? '\'' : '"';
  std::string out(1, q);
  for (char c : text) {
    if (q == '\'' && c == '\'')
      out += '\'';
    else if (q == '"' && (c == '"' || c == '\\'))
      out += '\\';
    out += c;
  }
  out += q;
  return out;
}

// Rewritten lines keep the quoting their file gave them: a rendered one-line `key: value`
// whose old line (same indentation and key: the first unused one saying the same text, else
// the first unused one) held its value plain, in single or in double quotes is written in that
// quoting, when that quoting reads back as the same text; otherwise the writer's own quoting
// stays. Matching the same text first keeps a row that only moved (a row above it deleted) as
// it was written.
void keep_old_quotes(const std::vector<std::string> &old_lines,
                     std::vector<std::string> &rendered) {
  std::vector<bool> used(old_lines.size(), false);
  for (auto &line : rendered) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos)
      continue;
    const std::string_view prefix = std::string_view(line).substr(0, colon + 2);
    const auto now = read_inline_scalar(std::string_view(line).substr(colon + 2));
    if (!now)
      continue;
    std::optional<std::size_t> match;
    std::optional<InlineScalar> before;
    for (std::size_t i = 0; i < old_lines.size(); ++i) {
      if (used[i] || !old_lines[i].starts_with(prefix))
        continue;
      auto scalar = read_inline_scalar(std::string_view(old_lines[i]).substr(prefix.size()));
      if (scalar && scalar->text == now->text) {
        match = i;
        before = std::move(scalar);
        break;
      }
      if (!match) {
        match = i;
        before = std::move(scalar);
      }
    }
    if (!match)
      continue;
    used[*match] = true;
    if (!before || before->quotes == now->quotes)
      continue;
    if (auto kept = write_inline_scalar(now->text, before->quotes))
      line = std::string(prefix) + *kept;
  }
}

} // namespace

std::optional<LineRange> find_top_level_block(const std::vector<std::string> &lines,
                                              std::string_view key) {
  const std::string prefix = std::string(key) + ":";
  std::size_t start = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    if (is_top_level(line) && !is_blank(line) && !is_comment(line) && line.starts_with(prefix)) {
      start = i;
      break;
    }
  }
  if (start == lines.size()) {
    return std::nullopt;
  }
  // Two lines a plain column rule would misplace. Items written flush at column 0 ("- name: e",
  // as the writer renders a top-level list) are the key's own value: ending the block there
  // left the old items behind a rewritten list, doubling it. And comment lines at column 0
  // after the block's last line head what follows: counting them in made a rewrite of the block
  // above delete them, with the blank lines before them.
  std::size_t end = start + 1;
  while (end < lines.size() && !(is_top_level(lines[end]) && !is_blank(lines[end]) &&
                                 !is_comment(lines[end]) && !is_item_line(lines[end]))) {
    ++end;
  }
  while (end > start + 1 && (is_blank(lines[end - 1]) ||
                             (is_top_level(lines[end - 1]) && is_comment(lines[end - 1])))) {
    --end;
  }
  return LineRange{start, end};
}

std::vector<std::string> indent_nested_sequences(const std::vector<std::string> &lines,
                                                 std::size_t offset) {
  std::vector<std::string> out;
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    const std::size_t indent = leading_spaces(line);
    const bool item = is_item_line(line);
    while (!stack.empty() && (indent < stack.back() || (indent == stack.back() && !item))) {
      stack.pop_back();
    }
    out.push_back(std::string(offset * stack.size(), ' ') + line);
    if (opens_block(line) && i + 1 < lines.size() && leading_spaces(lines[i + 1]) == indent &&
        is_item_line(lines[i + 1])) {
      stack.push_back(indent);
    }
  }
  return out;
}

std::expected<std::string, Error> patch_yaml_text(std::string_view existing, const YamlNode &root,
                                                  const std::vector<std::string> &top_touched,
                                                  const std::vector<std::string> &http_touched,
                                                  std::optional<std::size_t> unstated_offset) {
  Lines text = split_lines(existing);
  auto &lines = text.lines;
  // A file with no sequence of its own says nothing of its style: its collection's is taken.
  const std::size_t offset = sequence_offset(lines).value_or(unstated_offset.value_or(0));

  auto patch_whole = [&](const std::string &key) -> std::expected<void, Error> {
    const YamlNode *value = root.find(key);
    const auto block = find_top_level_block(lines, key);
    if (value) {
      auto rendered = SELVOR_TRY(render_entry(key, *value, offset));
      if (block) {
        keep_old_quotes({lines.begin() + static_cast<std::ptrdiff_t>(block->first),
                         lines.begin() + static_cast<std::ptrdiff_t>(block->second)},
                        rendered);
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(block->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(block->second));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(block->first), rendered.begin(),
                     rendered.end());
      } else {
        if (!lines.empty() && !is_blank(lines.back())) {
          lines.emplace_back();
        }
        lines.insert(lines.end(), rendered.begin(), rendered.end());
      }
    } else if (block) {
      std::size_t first = block->first;
      while (first > 0 && is_blank(lines[first - 1])) {
        --first;
      }
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                  lines.begin() + static_cast<std::ptrdiff_t>(block->second));
    }
    return {};
  };

  for (const auto &key : top_touched) {
    const YamlNode *http = root.find("http");
    auto block = key == "http" ? find_top_level_block(lines, "http") : std::nullopt;
    std::size_t indent = 0;
    if (block && !http_touched.empty() && http && http->is_mapping()) {
      for (std::size_t i = block->first + 1; i < block->second; ++i) {
        if (!is_blank(lines[i]) && !is_comment(lines[i])) {
          indent = leading_spaces(lines[i]);
          break;
        }
      }
    }
    if (indent == 0) {
      SELVOR_TRY(patch_whole(key));
      continue;
    }
    for (const auto &sub : http_touched) {
      block = find_top_level_block(lines, "http");
      if (!block) {
        break;
      }
      const auto children = http_children(lines, *block, indent);
      std::optional<LineRange> range;
      for (std::size_t c = 0; c < children.size(); ++c) {
        if (children[c].key == sub) {
          std::size_t end = c + 1 < children.size() ? children[c + 1].line : block->second;
          // As at the top level: comments no deeper than the keys, after the entry's last line,
          // head the next key and stay when this one is rewritten.
          while (end > children[c].line + 1 &&
                 (is_blank(lines[end - 1]) ||
                  (is_comment(lines[end - 1]) && leading_spaces(lines[end - 1]) <= indent))) {
            --end;
          }
          range = LineRange{children[c].line, end};
          break;
        }
      }
      const YamlNode *value = http->find(sub);
      if (value) {
        auto rendered = SELVOR_TRY(render_entry(sub, *value, offset));
        for (auto &line : rendered) {
          line.insert(0, indent, ' ');
        }
        std::size_t at = 0;
        if (range) {
          keep_old_quotes({lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                           lines.begin() + static_cast<std::ptrdiff_t>(range->second)},
                          rendered);
          lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                      lines.begin() + static_cast<std::ptrdiff_t>(range->second));
          at = range->first;
        } else {
          at = block->first + 1;
          for (std::size_t i = block->second; i > block->first + 1; --i) {
            if (!is_blank(lines[i - 1])) {
              at = i;
              break;
            }
          }
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), rendered.begin(),
                     rendered.end());
      } else if (range) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                    lines.begin() + static_cast<std::ptrdiff_t>(range->second));
      }
    }
  }
  return join(lines, text.crlf);
}

std::optional<std::size_t> text_sequence_offset(std::string_view text) {
  return sequence_offset(split_lines(text).lines);
}

std::expected<std::string, Error> render_document_text(const YamlNode &root) {
  auto text = yaml::yaml_document_text(root);
  if (!text) {
    return std::unexpected("can't write YAML: " + text.error().text());
  }
  std::string_view view = *text;
  while (view.starts_with("---\n")) {
    view.remove_prefix(4);
  }
  static constexpr std::string_view sections[] = {
      "info",    "http",     "docs",     "items",     "graphql",    "runtime",
      "request", "settings", "examples", "variables", "extensions", "environments"};
  std::string out;
  for (const auto &line : split_lines(view).lines) {
    const std::string_view head = std::string_view(line).substr(0, line.find(':'));
    const bool section =
        line.find(':') != std::string::npos &&
        std::find(std::begin(sections), std::end(sections), head) != std::end(sections);
    if (section && !out.empty() && !out.ends_with("\n\n")) {
      out += '\n';
    }
    out += line;
    out += '\n';
  }
  return out;
}

} // namespace selvor::opencollection
