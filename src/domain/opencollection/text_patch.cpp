#include "domain/opencollection/text_patch.h"

#include "base/try.h"
#include "domain/opencollection/oc_text.h"
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_text.h"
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

// A document rendered to be spliced into another: no start marker, no trailing blank lines,
// and no end marker, which a block keeping its final line breaks gets at the end of a document
// and which would end the file it goes into there.
std::string_view fragment_text(std::string_view view) {
  while (view.starts_with("---\n"))
    view.remove_prefix(4);
  view = rtrim(view.substr(0, view.find_last_not_of(" \t\r\n") + 1));
  if (view.ends_with("\n..."))
    view = rtrim(view.substr(0, view.find_last_not_of(" \t\r\n", view.size() - 4) + 1));
  return view;
}

std::expected<std::vector<std::string>, Error>
render_entry(std::string_view key, const YamlNode &value, std::size_t offset) {
  YamlNode single = YamlNode::mapping_value();
  single.set(key, value);
  auto text = yaml::yaml_document_text(single);
  if (!text) {
    return std::unexpected("can't write YAML: " + text.error().text());
  }
  auto lines = split_lines(fragment_text(*text));
  return offset > 0 ? indent_nested_sequences(lines.lines, offset) : lines.lines;
}

// The lines as text, a line break after each but the last of a text that had none there.
std::string join(const std::vector<std::string> &lines, bool crlf, bool unended = false) {
  const std::string_view eol = crlf ? "\r\n" : "\n";
  std::string out;
  for (const auto &line : lines) {
    out += line;
    out += eol;
  }
  if (out.empty())
    return std::string(eol);
  if (unended)
    out.resize(out.size() - eol.size());
  return out;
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

// The quotes of an empty value say nothing of the file's style (the writer must quote it): a
// value typed into it is written plain where plain reads the same. Other quotes stay.
bool quotes_kept(const InlineScalar &before, std::string_view now) {
  return before.quotes == ScalarQuotes::plain || !before.text.empty() ||
         !write_inline_scalar(now, ScalarQuotes::plain);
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
    if (!before || before->quotes == now->quotes || !quotes_kept(*before, now->text))
      continue;
    if (auto kept = write_inline_scalar(now->text, before->quotes))
      line = std::string(prefix) + *kept;
  }
}

} // namespace

std::optional<std::vector<std::string>> render_item_lines(const YamlNode &item, std::size_t dash,
                                                          std::size_t offset) {
  auto text = yaml::yaml_document_text(YamlNode::sequence_value({item}));
  if (!text)
    return std::nullopt;
  auto lines = split_lines(fragment_text(*text)).lines;
  if (lines.empty() || !lines.front().starts_with("- "))
    return std::nullopt;
  if (offset > 0)
    lines = indent_nested_sequences(lines, offset);
  for (auto &line : lines)
    if (!line.empty())
      line.insert(0, dash, ' ');
  return lines;
}

namespace {

// How the file quotes the scalars that need quotes: double quotes when most of its quoted
// scalars are, else single.
void count_quotes(const YamlNode &node, std::size_t &single, std::size_t &double_) {
  if (node.is_string()) {
    single += node.style == yaml::ScalarStyle::single_quoted;
    double_ += node.style == yaml::ScalarStyle::double_quoted;
  }
  for (const auto &item : node.items)
    count_quotes(item, single, double_);
  for (const auto &entry : node.entries)
    count_quotes(entry.value, single, double_);
}

// Whether two values read the same: a number, boolean or empty value where the writer puts a
// text saying the same (`value: 1` for "1") is the same, so an untouched row keeps its lines.
bool same_meaning(const YamlNode &a, const YamlNode &b) {
  if (a.is_tagged() || b.is_tagged())
    return a == b;
  if (a.is_scalar() && b.is_scalar()) {
    if (a.kind == b.kind)
      return a == b;
    return (a.is_string() || b.is_string()) &&
           yaml::yaml_scalar_text(&a) == yaml::yaml_scalar_text(&b);
  }
  if (a.kind != b.kind)
    return false;
  if (a.is_sequence())
    return a.items.size() == b.items.size() && std::ranges::equal(a.items, b.items, same_meaning);
  if (a.entries.size() != b.entries.size())
    return false;
  return std::ranges::all_of(a.entries, [&](const yaml::YamlEntry &e) {
    const YamlNode *other = e.key.is_string() ? b.find(e.key.text) : nullptr;
    return other && same_meaning(e.value, *other);
  });
}

// The byte at which a 1-based character column of the parser starts in `line`.
std::optional<std::size_t> byte_column(std::string_view line, std::uint32_t column) {
  if (column == 0)
    return std::nullopt;
  std::size_t at = 0;
  for (std::uint32_t c = 1; c < column; ++c) {
    if (at >= line.size())
      return std::nullopt;
    const auto b = static_cast<unsigned char>(line[at]);
    at += b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
  }
  return at <= line.size() ? std::optional(at) : std::nullopt;
}

struct Edit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::vector<std::string> lines;
};

// Changes a file's text entry by entry: of two parsed values, the old one read from the lines,
// only what differs is rewritten (a scalar on its own line, an entry or a list item whole), and
// a new entry or item is written where its neighbours are, as they are indented. Where the text
// is not plain block YAML (flow style, a key on the line of its dash, a comment after a value)
// a change there rewrites the entry that holds it.
class EntryPatch {
public:
  EntryPatch(const std::vector<std::string> &lines, std::size_t offset, ScalarQuotes prefer)
      : lines_(lines), offset_(offset), prefer_(prefer) {}

  // The top-level entries named in `keys` made to say what `now` holds.
  bool top(const YamlNode &old, const YamlNode &now, const std::vector<std::string> &keys) {
    return mapping(old, now, lines_.size(), &keys, true);
  }

  std::vector<std::string> apply() {
    std::vector<std::size_t> order(edits_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    // From the end, so that earlier positions hold; at one place a removal before an insertion,
    // and insertions last to first, so that they stand in the order they were made.
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
      const Edit &x = edits_[a], &y = edits_[b];
      if (x.begin != y.begin)
        return x.begin > y.begin;
      if (x.end != y.end)
        return x.end > y.end;
      return a > b;
    });
    std::vector<std::string> out = lines_;
    for (std::size_t i : order) {
      const Edit &e = edits_[i];
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(e.begin),
                out.begin() + static_cast<std::ptrdiff_t>(e.end));
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(e.begin), e.lines.begin(),
                 e.lines.end());
    }
    return out;
  }

private:
  const std::vector<std::string> &lines_;
  std::size_t offset_;
  ScalarQuotes prefer_;
  std::vector<Edit> edits_;

  // One past the last line of what starts at `start` and runs to `end`: blank lines and the
  // comments no deeper than `indent` after it head what follows.
  std::size_t content_end(std::size_t start, std::size_t end, std::size_t indent) const {
    while (end > start + 1 &&
           (is_blank(lines_[end - 1]) ||
            (is_comment(lines_[end - 1]) && leading_spaces(lines_[end - 1]) <= indent)))
      --end;
    return end;
  }

  // Where a node's text starts: its line and the byte in it.
  std::optional<std::pair<std::size_t, std::size_t>> place(const YamlNode &node) const {
    if (node.mark.line == 0 || node.mark.line > lines_.size())
      return std::nullopt;
    const std::size_t line = node.mark.line - 1;
    auto column = byte_column(lines_[line], node.mark.column);
    if (!column)
      return std::nullopt;
    return std::pair(line, *column);
  }

  // The file's quotes for a text that needs some, unless double quotes would need escapes; an
  // empty text as the writer writes one, whatever the file's style.
  ScalarQuotes quotes_for(std::string_view text) const {
    return prefer_ == ScalarQuotes::double_ && !text.empty() &&
                   text.find_first_of("\"\\") == std::string::npos
               ? ScalarQuotes::double_
               : ScalarQuotes::single;
  }

  void restyle(std::vector<std::string> &rendered) const {
    if (prefer_ != ScalarQuotes::double_)
      return;
    for (auto &line : rendered) {
      const std::size_t from = line.find_first_not_of(" -");
      if (from == std::string::npos)
        continue;
      const std::size_t colon = line.find(": ", from);
      const std::size_t at = line[from] == '\''           ? from
                             : colon == std::string::npos ? colon
                                                          : colon + 2;
      if (at == std::string::npos || at >= line.size() || line[at] != '\'')
        continue;
      auto now = read_inline_scalar(std::string_view(line).substr(at));
      if (now && now->quotes == ScalarQuotes::single &&
          quotes_for(now->text) == ScalarQuotes::double_)
        if (auto written = write_inline_scalar(now->text, ScalarQuotes::double_))
          line = line.substr(0, at) + *written;
    }
  }

  // A scalar written alone at the end of its line, given its new value there: kept quotes where
  // they still read the same, plain where plain reads the same, else the file's quotes.
  std::optional<std::string> scalar_line(const YamlNode &old, const YamlNode &now) const {
    auto at = place(old);
    if (!at)
      return std::nullopt;
    const std::string &line = lines_[at->first];
    const auto before = read_inline_scalar(std::string_view(line).substr(at->second));
    if (!before)
      return std::nullopt;
    const std::string head = line.substr(0, at->second);
    if (!now.is_string()) {
      if (now.kind != yaml::YamlKind::boolean && now.kind != yaml::YamlKind::integer &&
          now.kind != yaml::YamlKind::floating)
        return std::nullopt;
      return head + (now.kind == yaml::YamlKind::boolean ? (now.boolean ? "true" : "false")
                                                         : yaml::number_text(now));
    }
    if (before->quotes != ScalarQuotes::plain && quotes_kept(*before, now.text))
      if (auto kept = write_inline_scalar(now.text, before->quotes))
        return head + *kept;
    for (auto quotes : {ScalarQuotes::plain, quotes_for(now.text)})
      if (auto written = write_inline_scalar(now.text, quotes))
        return head + *written;
    return std::nullopt;
  }

  std::optional<std::vector<std::string>> item_lines(const YamlNode &item, std::size_t dash) const {
    auto lines = render_item_lines(item, dash, offset_);
    if (lines)
      restyle(*lines);
    return lines;
  }

  // A text of several lines as a literal block under its key, its lines as deep as the old
  // block's were: the writer would quote on one line a text whose lines end in a space or that
  // holds a character it does not print, and a one-line edit of a script would rewrite it all.
  // None where a block cannot hold the text as it is.
  bool literal_entry(const YamlNode &old, const YamlNode &now, std::size_t start, std::size_t end,
                     std::size_t column) {
    const std::string &text = now.text;
    // One line stays in the block it was in.
    const bool was_block =
        old.style == yaml::ScalarStyle::literal || old.style == yaml::ScalarStyle::folded;
    if (!now.is_string() || (!was_block && text.find('\n') == std::string::npos) || text.empty() ||
        text.starts_with(' ') || text.starts_with('\n') || std::ranges::any_of(text, [](char c) {
          const auto b = static_cast<unsigned char>(c);
          return (b < 0x20 && c != '\n' && c != '\t') || b == 0x7F;
        }))
      return false;
    auto at = place(old);
    if (!at || at->first != start)
      return false;
    std::size_t depth = column + 2;
    if (was_block)
      for (std::size_t i = start + 1; i < end; ++i)
        if (!is_blank(lines_[i])) {
          depth = std::max(leading_spaces(lines_[i]), column + 1);
          break;
        }
    std::size_t breaks = 0;
    while (breaks < text.size() && text[text.size() - 1 - breaks] == '\n')
      ++breaks;
    const char *chomp = breaks == 0 ? "|-" : breaks == 1 ? "|" : "|+";
    std::vector<std::string> out{lines_[start].substr(0, at->second) + chomp};
    std::string_view body(text);
    if (breaks > 0)
      body.remove_suffix(1);
    for (std::size_t from = 0;;) {
      const std::size_t to = body.find('\n', from);
      const std::string_view line =
          body.substr(from, to == std::string_view::npos ? to : to - from);
      out.push_back(line.empty() ? std::string() : std::string(depth, ' ') + std::string(line));
      if (to == std::string_view::npos)
        break;
      from = to + 1;
    }
    edits_.push_back({start, end, std::move(out)});
    return true;
  }

  // An entry rendered anew in place of [start, end), its first line keeping what stood before
  // its key (a list item's dash).
  bool replace_entry(std::string_view key, const YamlNode &value, std::size_t start,
                     std::size_t end, std::size_t column) {
    auto rendered = render_entry(key, value, offset_);
    if (!rendered || rendered->empty())
      return false;
    for (auto &line : *rendered)
      if (!line.empty())
        line.insert(0, column, ' ');
    rendered->front().replace(0, column, lines_[start].substr(0, column));
    keep_old_quotes({lines_.begin() + static_cast<std::ptrdiff_t>(start),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end)},
                    *rendered);
    restyle(*rendered);
    edits_.push_back({start, end, std::move(*rendered)});
    return true;
  }

  // A value on the lines below its key: its entries or items patched one by one.
  bool nested(const YamlNode &old, const YamlNode &now, std::size_t key_line, std::size_t end) {
    if (old.kind != now.kind || old.is_tagged() || now.is_tagged() ||
        !(old.is_mapping() || old.is_sequence()))
      return false;
    auto at = place(old);
    if (!at || at->first <= key_line)
      return false;
    const std::size_t mark = edits_.size();
    if (old.is_mapping() ? mapping(old, now, end, nullptr, false) : sequence(old, now, end))
      return true;
    edits_.resize(mark);
    return false;
  }

  bool mapping(const YamlNode &old, const YamlNode &now, std::size_t end,
               const std::vector<std::string> *keys, bool top_level) {
    if (!old.is_mapping() || !now.is_mapping() || old.entries.empty())
      return false;
    std::vector<std::size_t> starts;
    std::size_t column = std::string::npos;
    for (const auto &entry : old.entries) {
      auto at = place(entry.key);
      if (!at || !entry.key.is_string() || at->first >= end ||
          (!starts.empty() && at->first <= starts.back()) ||
          (column != std::string::npos && at->second != column))
        return false;
      // Only spaces before a key, or a list item's dash before its first.
      const std::string_view head = std::string_view(lines_[at->first]).substr(0, at->second);
      if (head.find_first_not_of(starts.empty() ? " -" : " ") != std::string_view::npos ||
          (!head.empty() && head.back() != ' '))
        return false;
      column = at->second;
      starts.push_back(at->first);
    }
    auto wanted = [&](const std::string &key) {
      return !keys || std::ranges::find(*keys, key) != keys->end();
    };
    const std::size_t n = starts.size();
    auto stop = [&](std::size_t i) {
      return content_end(starts[i], i + 1 < n ? starts[i + 1] : end, column);
    };
    for (std::size_t i = 0; i < n; ++i) {
      const auto &entry = old.entries[i];
      if (!wanted(entry.key.text))
        continue;
      const YamlNode *value = now.find(entry.key.text);
      if (!value) {
        // A list item's first key holds its dash.
        if (i == 0 && lines_[starts[0]].find('-') < column)
          return false;
        std::size_t first = starts[i];
        while (top_level && first > 0 && is_blank(lines_[first - 1]))
          --first;
        edits_.push_back({first, stop(i), {}});
        continue;
      }
      if (same_meaning(entry.value, *value))
        continue;
      if (nested(entry.value, *value, starts[i], stop(i)))
        continue;
      if (entry.value.is_scalar() && value->is_scalar() && stop(i) == starts[i] + 1)
        if (auto line = scalar_line(entry.value, *value)) {
          edits_.push_back({starts[i], starts[i] + 1, {std::move(*line)}});
          continue;
        }
      if (entry.value.is_scalar() && literal_entry(entry.value, *value, starts[i], stop(i), column))
        continue;
      if (!replace_entry(entry.key.text, *value, starts[i], stop(i), column))
        return false;
    }
    for (const auto &entry : now.entries) {
      if (!entry.key.is_string() || old.find(entry.key.text) || !wanted(entry.key.text))
        continue;
      auto rendered = render_entry(entry.key.text, entry.value, offset_);
      if (!rendered)
        return false;
      for (auto &line : *rendered)
        if (!line.empty())
          line.insert(0, column, ' ');
      restyle(*rendered);
      if (top_level) {
        if (!lines_.empty() && !is_blank(lines_.back()))
          rendered->insert(rendered->begin(), std::string());
        edits_.push_back({lines_.size(), lines_.size(), std::move(*rendered)});
        continue;
      }
      // Before the old key that follows it in the new mapping (a row built anew keeps the
      // writer's order), else after the last.
      std::size_t at = stop(n - 1);
      for (auto next = &entry + 1; next != now.entries.data() + now.entries.size(); ++next) {
        auto found = std::ranges::find_if(old.entries, [&](const yaml::YamlEntry &e) {
          return e.key.is_string() && next->key.is_string() && e.key.text == next->key.text;
        });
        if (found == old.entries.end())
          continue;
        const auto index = static_cast<std::size_t>(found - old.entries.begin());
        if (index > 0)
          at = stop(index - 1);
        break;
      }
      edits_.push_back({at, at, std::move(*rendered)});
    }
    return true;
  }

  bool sequence(const YamlNode &old, const YamlNode &now, std::size_t end) {
    if (old.items.empty() || now.items.empty())
      return false;
    std::vector<std::size_t> starts;
    std::size_t dash = std::string::npos;
    for (const auto &item : old.items) {
      auto at = place(item);
      if (!at || at->first >= end || (!starts.empty() && at->first <= starts.back()))
        return false;
      const std::string_view head = std::string_view(lines_[at->first]).substr(0, at->second);
      const std::size_t d = head.find('-');
      if (d == std::string_view::npos || head.find_first_not_of(' ') != d || head.size() < d + 2 ||
          head.substr(d + 1).find_first_not_of(' ') != std::string::npos ||
          (dash != std::string::npos && d != dash))
        return false;
      dash = d;
      starts.push_back(at->first);
    }
    const std::size_t n = starts.size(), m = now.items.size();
    auto stop = [&](std::size_t i) {
      return content_end(starts[i], i + 1 < n ? starts[i + 1] : end, dash);
    };
    // The items matched by a longest common run of unchanged ones; between two matches the
    // items pair up in order as edits, and what is left over was added or removed there.
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        common[i][j] = same_meaning(old.items[i], now.items[j])
                           ? common[i + 1][j + 1] + 1
                           : std::max(common[i + 1][j], common[i][j + 1]);
    std::vector<std::size_t> gone, added;
    std::size_t previous = 0;
    auto insert_at = [&](std::size_t after) { return after == 0 ? starts[0] : stop(after - 1); };
    auto close_gap = [&]() -> bool {
      const std::size_t paired = std::min(gone.size(), added.size());
      for (std::size_t k = 0; k < paired; ++k)
        if (!item(old.items[gone[k]], now.items[added[k]], starts[gone[k]], stop(gone[k]), dash))
          return false;
      for (std::size_t k = paired; k < gone.size(); ++k)
        edits_.push_back({starts[gone[k]], stop(gone[k]), {}});
      const std::size_t anchor = paired > 0 ? gone[paired - 1] + 1 : previous;
      for (std::size_t k = paired; k < added.size(); ++k) {
        auto lines = item_lines(now.items[added[k]], dash);
        if (!lines)
          return false;
        edits_.push_back({insert_at(anchor), insert_at(anchor), std::move(*lines)});
      }
      gone.clear();
      added.clear();
      return true;
    };
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
      if (i < n && j < m && same_meaning(old.items[i], now.items[j]) &&
          common[i][j] == common[i + 1][j + 1] + 1) {
        if (!close_gap())
          return false;
        previous = ++i;
        ++j;
      } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
        gone.push_back(i++);
      } else {
        added.push_back(j++);
      }
    }
    return close_gap();
  }

  // One list item changed: a mapping item entry by entry, a one-line scalar on its line, any
  // other rendered anew.
  bool item(const YamlNode &old, const YamlNode &now, std::size_t start, std::size_t end,
            std::size_t dash) {
    if (old.is_mapping() && now.is_mapping() && !old.is_tagged() && !now.is_tagged()) {
      const std::size_t mark = edits_.size();
      if (auto at = place(old); at && at->first == start && mapping(old, now, end, nullptr, false))
        return true;
      edits_.resize(mark);
    }
    if (old.is_scalar() && now.is_scalar() && end == start + 1)
      if (auto line = scalar_line(old, now)) {
        edits_.push_back({start, end, {std::move(*line)}});
        return true;
      }
    auto lines = item_lines(now, dash);
    if (!lines)
      return false;
    keep_old_quotes({lines_.begin() + static_cast<std::ptrdiff_t>(start),
                     lines_.begin() + static_cast<std::ptrdiff_t>(end)},
                    *lines);
    edits_.push_back({start, end, std::move(*lines)});
    return true;
  }
};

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
  // A block scalar's lines are its text: a blank line or a "- " in a script says nothing of the
  // structure, and moves as far as the key that holds it.
  std::optional<std::size_t> scalar;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    const std::size_t indent = leading_spaces(line);
    if (scalar && (is_blank(line) || indent > *scalar)) {
      out.push_back(is_blank(line) ? line : std::string(offset * stack.size(), ' ') + line);
      continue;
    }
    scalar.reset();
    if (opens_block_scalar(line))
      scalar = indent;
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
                                                  std::optional<std::size_t> unstated_offset,
                                                  const YamlNode *old_root) {
  Lines text = split_lines(existing);
  auto &lines = text.lines;
  const bool unended = !existing.empty() && !existing.ends_with('\n');
  // A file with no sequence of its own says nothing of its style: its collection's is taken.
  const std::size_t offset = sequence_offset(lines).value_or(unstated_offset.value_or(0));

  std::optional<YamlNode> parsed;
  if (!old_root) {
    if (auto read = root_mapping_from_text(existing))
      parsed = std::move(*read);
    old_root = parsed ? &*parsed : nullptr;
  }
  if (old_root && !top_touched.empty()) {
    std::size_t single = 0, double_ = 0;
    count_quotes(*old_root, single, double_);
    EntryPatch patch(lines, offset,
                     double_ > single ? ScalarQuotes::double_ : ScalarQuotes::single);
    if (patch.top(*old_root, root, top_touched)) {
      std::string out = join(patch.apply(), text.crlf, unended);
      // What the lines did not show (an anchor, a key written twice) is caught here: the entry
      // patch stands only when the text reads as the mapping it was made from.
      auto back = root_mapping_from_text(out);
      if (back && std::ranges::all_of(top_touched, [&](const std::string &key) {
            const YamlNode *a = back->find(key), *b = root.find(key);
            return (!a && !b) || (a && b && same_meaning(*a, *b));
          }))
        return out;
    }
  }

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
  return join(lines, text.crlf, unended);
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
