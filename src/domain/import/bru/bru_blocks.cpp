/*
 * Cuts .bru text into an ordered list of named blocks and turns blocks into JSON values.
 * parse_bru_blocks evens out line breaks, finds each header and its closing line, and reads the
 * lines between as a list, as text or as a dictionary of entries. The readers work on views into a
 * local copy of the text, but what ends up in a block is copied, so blocks own their strings. The
 * find functions return pointers into the caller's BruBlocks, valid only until that vector
 * changes, and the JSON builders stand on them. Input that does not fit is passed over, so no
 * reader reports an error.
 */
#include "domain/import/bru/bru_blocks.h"

#include "domain/text/blank.h"

#include <array>
#include <charconv>
#include <utility>

namespace selvor::importing {

namespace {

// A block opened with "{" is kept as raw text only when its whole name is in this list. With
// another name it is read as a dictionary, so "body:json" stays text while "headers" is split into
// entries.
constexpr std::array<std::string_view, 12> text_block_names = {"body",
                                                               "docs",
                                                               "tests",
                                                               "example",
                                                               "body:xml",
                                                               "body:json",
                                                               "body:text",
                                                               "body:sparql",
                                                               "body:graphql",
                                                               "body:graphql:vars",
                                                               "script:pre-request",
                                                               "script:post-response"};

bool is_text_block_name(std::string_view name) {
  for (const std::string_view n : text_block_names)
    if (n == name)
      return true;
  return false;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// The text without its trailing white space.
std::string_view trim_end(std::string_view text) {
  const std::string_view trimmed = trim_unicode(text);
  // An all-blank text leaves early because the subtraction below needs a trimmed view that lies
  // inside `text`. For "  ab  " that view starts at 2 and is 2 long, so the first 4 bytes are
  // kept, leading blanks included.
  if (trimmed.empty())
    return {};
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

std::string_view trim(std::string_view text) { return trim_unicode(text); }

// Drops `count` leading characters (code points); a shorter text becomes empty.
std::string_view drop_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count; ++n) {
    if (at >= text.size())
      return {};
    ++at;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping over them with their lead
    // byte means the cut never falls inside a character.
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
  }
  return text.substr(at);
}

std::string join_lines(const std::vector<std::string> &lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      out += '\n';
    out += lines[i];
  }
  return out;
}

// Blank lines before the first filled one are dropped, while those at the end stay. One indent of
// two spaces is taken off a line, so "    a" becomes "  a", and a line with a smaller indent or a
// tab is left as it is.
std::string text_block_content(const std::vector<std::string_view> &body) {
  std::size_t first = 0;
  while (first < body.size() && is_blank(body[first]))
    ++first;
  std::string out;
  for (std::size_t i = first; i < body.size(); ++i) {
    if (i > first)
      out += '\n';
    std::string_view line = body[i];
    if (line.starts_with("  "))
      line.remove_prefix(2);
    out += line;
  }
  return out;
}

// A quoted text starting at `text[0]` (the quote); backslashes escape in double quotes only.
// Gives the text and the index after the closing quote.
std::optional<std::pair<std::string, std::size_t>> read_quoted(std::string_view text,
                                                               bool backslash_escapes) {
  const char quote = text[0];
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    // The escaped character is taken as it stands: \" gives a quote and \n gives the letter n. A
    // backslash that ends the text has nothing to escape and is handled as an ordinary character.
    if (backslash_escapes && c == '\\' && i + 1 < text.size()) {
      out += text[++i];
      continue;
    }
    if (c == quote)
      return std::pair{std::move(out), i + 1};
    out += c;
  }
  // The closing quote was not found. Both callers then give up on the line instead of using half a
  // text.
  return std::nullopt;
}

bool only_space_after(std::string_view text, std::size_t at) {
  // An index at or past the end counts as only space. The test comes first because substr throws
  // when its start lies beyond the end.
  return at >= text.size() || trim(text.substr(at)).empty();
}

std::size_t indentation(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && is_space_or_tab(line[n]))
    ++n;
  return n;
}

// Drops at most one blank line at each end, which are the lines left by quotes standing on their
// own line, then removes the smallest indent found on filled lines. Indents of 4 and 6 become 0
// and 2.
std::string dedent_argument(std::vector<std::string> lines) {
  if (!lines.empty() && is_blank(lines.front()))
    lines.erase(lines.begin());
  if (!lines.empty() && is_blank(lines.back()))
    lines.pop_back();
  std::optional<std::size_t> smallest;
  for (const std::string &line : lines)
    if (!is_blank(line) && (!smallest || indentation(line) < *smallest))
      smallest = indentation(line);
  // `smallest` is set as soon as one line is not blank, so it holds a value whenever the erase
  // below is reached. Blank lines did not count towards it and are emptied.
  for (std::string &line : lines) {
    if (is_blank(line))
      line.clear();
    else
      line.erase(0, *smallest);
  }
  return join_lines(lines);
}

struct Annotation {
  std::string name;
  std::string argument;
  // How many of the lines after the annotation's own line belong to its argument. The caller has
  // to skip that many.
  std::size_t consumed = 0;
};

// An annotation line ("@name", "@name(arg)"); none when the line is to be read as an entry.
std::optional<Annotation> read_annotation(std::string_view line,
                                          const std::vector<std::string_view> &following) {
  // Starts at 1 because the caller has already seen '@' at index 0.
  std::size_t end = 1;
  while (end < line.size() && !is_space_or_tab(line[end]) && line[end] != '(' && line[end] != ':')
    ++end;
  Annotation annotation;
  annotation.name = std::string(line.substr(1, end - 1));
  if (annotation.name.empty())
    return std::nullopt;
  if (only_space_after(line, end))
    return annotation;
  // A name followed by something other than '(' is no annotation. "@id: 5" stops at the colon,
  // gives none, and is then read by read_key as the key "@id".
  if (line[end] != '(')
    return std::nullopt;
  const std::string_view after = line.substr(end + 1);
  if (after.starts_with("'''")) {
    TripleQuoted quoted = read_triple_quoted(after.substr(3), following);
    // The quotes must be followed directly by ')'. An unclosed text has an empty rest, so it fails
    // here too, and the lines it ran over are not consumed.
    if (!quoted.rest.starts_with(')'))
      return std::nullopt;
    annotation.consumed = quoted.consumed;
    annotation.argument =
        quoted.consumed == 0 ? quoted.lines.front() : dedent_argument(std::move(quoted.lines));
    return annotation;
  }
  if (!after.empty() && (after[0] == '"' || after[0] == '\'')) {
    auto quoted = read_quoted(after, after[0] == '"');
    if (!quoted)
      return std::nullopt;
    // The search starts after the closing quote, so a ')' inside the quoted text does not end the
    // argument.
    const std::size_t close = after.find(')', quoted->second);
    if (close == std::string_view::npos || !only_space_after(after, close + 1))
      return std::nullopt;
    annotation.argument = std::move(quoted->first);
    return annotation;
  }
  // Without quotes the first ')' must also be the last filled character. "(a)" gives "a", but "(a
  // (b))" is refused because a second ')' follows the first.
  const std::size_t close = after.find(')');
  if (close == std::string_view::npos || !only_space_after(after, close + 1))
    return std::nullopt;
  annotation.argument = std::string(after.substr(0, close));
  return annotation;
}

struct KeyAndValue {
  std::string key;
  std::string_view value;
};

// Splits a line into key and value. Quotes let a key contain a colon: ~"a:b": 1 gives the key ~a:b
// and the value " 1". The tilde is put back in front so that dictionary_content finds it in the
// same place for both forms. The value is a view into `line` and is not trimmed yet.
std::optional<KeyAndValue> read_key(std::string_view line) {
  const bool tilde = line.starts_with("~\"");
  if (tilde || line.starts_with('"')) {
    const std::string_view quoted_part = line.substr(tilde ? 1 : 0);
    auto quoted = read_quoted(quoted_part, true);
    if (!quoted)
      return std::nullopt;
    std::size_t at = quoted->second;
    while (at < quoted_part.size() && is_space_or_tab(quoted_part[at]))
      ++at;
    if (at >= quoted_part.size() || quoted_part[at] != ':')
      return std::nullopt;
    return KeyAndValue{(tilde ? "~" : "") + quoted->first, quoted_part.substr(at + 1)};
  }
  // Only the first colon separates, so "a: b:c" has the key "a" and the value " b:c".
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return std::nullopt;
  return KeyAndValue{std::string(trim(line.substr(0, colon))), line.substr(colon + 1)};
}

std::vector<BruEntry> dictionary_content(const std::vector<std::string_view> &body) {
  std::vector<BruEntry> entries;
  // A description waits here for the next entry. Blank and unreadable lines in between do not
  // clear it, and a second description replaces the first.
  std::optional<std::string> pending;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const std::string_view line = trim(body[i]);
    if (line.empty())
      continue;
    // following[0] is body[i + 1], so a count of consumed lines can be added to `i` directly. The
    // loop's own ++i then steps over the current line.
    const std::vector<std::string_view> following(body.begin() + static_cast<long>(i) + 1,
                                                  body.end());
    if (line.starts_with('@')) {
      if (auto annotation = read_annotation(line, following)) {
        // Annotations with other names are recognised, so they do not turn into entries, but their
        // content is dropped.
        if (annotation->name == "description")
          pending = std::move(annotation->argument);
        i += annotation->consumed;
        continue;
      }
    }
    auto key = read_key(line);
    if (!key)
      continue;
    BruEntry entry;
    entry.key = std::move(key->key);
    if (entry.key.starts_with('~')) {
      entry.key.erase(0, 1);
      entry.enabled = false;
    }
    const std::string_view value = trim(key->value);
    // Only a lone "[" opens a list over several lines. "[a, b]" on one line remains a plain value.
    if (value == "[") {
      std::size_t close = i + 1;
      while (close < body.size() && trim(body[close]) != "]")
        ++close;
      entry.list = collect_list_items(std::vector<std::string_view>(
          body.begin() + static_cast<long>(i) + 1, body.begin() + static_cast<long>(close)));
      // Continues after the closing "]". A list that is never closed has taken the rest of the
      // body, so the loop ends.
      i = close < body.size() ? close : body.size();
    } else if (value.starts_with("'''")) {
      TripleQuoted quoted = read_triple_quoted(value.substr(3), following);
      if (quoted.consumed == 0) {
        entry.value = std::string(trim(quoted.lines.front()));
      } else {
        std::vector<std::string> lines;
        lines.reserve(quoted.lines.size());
        // Four leading characters are cut from each line, whatever they are, so a line indented by
        // six spaces keeps two.
        for (const std::string &l : quoted.lines)
          lines.emplace_back(drop_chars(l, 4));
        entry.value = std::string(trim(join_lines(lines)));
      }
      // Text after the closing quotes is kept behind one space. That leaves a trailing
      // "@contentType(...)" in the form split_content_type looks for.
      if (!quoted.rest.empty())
        entry.value += " " + quoted.rest;
      i += quoted.consumed;
    } else {
      entry.value = std::string(value);
    }
    // Hands the description over and empties `pending`, or the next entry would get it as well.
    entry.description = std::exchange(pending, std::nullopt);
    entries.push_back(std::move(entry));
  }
  return entries;
}

} // namespace

// `lines` gets at least one element on every path, and callers rely on that when they take
// front(). `consumed` counts the closing line too and is 0 when the quotes close on the first
// line: "ab''' x" gives the line "ab", the rest "x" and 0.
TripleQuoted read_triple_quoted(std::string_view first,
                                const std::vector<std::string_view> &following) {
  TripleQuoted out;
  if (const std::size_t close = first.find("'''"); close != std::string_view::npos) {
    out.lines.emplace_back(first.substr(0, close));
    out.rest = std::string(trim(first.substr(close + 3)));
    return out;
  }
  out.lines.emplace_back(first);
  for (std::size_t i = 0; i < following.size(); ++i) {
    const std::string_view line = following[i];
    if (const std::size_t close = line.find("'''"); close != std::string_view::npos) {
      out.lines.emplace_back(line.substr(0, close));
      out.rest = std::string(trim(line.substr(close + 3)));
      out.consumed = i + 1;
      return out;
    }
    out.lines.emplace_back(line);
  }
  // No closing quotes: all following lines belong to the text and `rest` stays empty.
  out.consumed = following.size();
  return out;
}

std::vector<std::string> collect_list_items(const std::vector<std::string_view> &lines) {
  std::vector<std::string> items;
  for (const std::string_view line : lines) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = line.find(',', start);
      // Without a further comma the length is a huge number, which substr cuts at the end of the
      // line. Empty pieces are dropped, so "a, b,," gives "a" and "b".
      const std::string_view piece = trim(line.substr(start, comma - start));
      if (!piece.empty())
        items.emplace_back(piece);
      if (comma == std::string_view::npos)
        break;
      start = comma + 1;
    }
  }
  return items;
}

// Splits "x @contentType(text/plain)" into "x" and "text/plain". The last marker counts, and its
// ')' must be the last filled character. Otherwise the value comes back unchanged with an empty
// type.
ValueAndContentType split_content_type(std::string_view value) {
  constexpr std::string_view marker = "@contentType(";
  const std::size_t at = value.rfind(marker);
  if (at != std::string_view::npos) {
    const std::size_t close = value.rfind(')');
    // Requiring `close` to lie at or after the marker's end keeps the length computed below from
    // wrapping around.
    if (close != std::string_view::npos && close >= at + marker.size() &&
        only_space_after(value, close + 1))
      return {std::string(trim_end(value.substr(0, at))),
              std::string(trim(value.substr(at + marker.size(), close - at - marker.size())))};
  }
  return {std::string(value), {}};
}

BruBlocks parse_bru_blocks(std::string_view text) {
  std::string normal;
  normal.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      normal += '\n';
      // Takes "\r\n" as one break. Otherwise each such line would be followed by an additional
      // empty one.
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      normal += text[i];
    }
  }
  std::vector<std::string_view> lines;
  // The lines are views into `normal`, so it must stay unchanged from here to the end of the
  // function.
  const std::string_view all = normal;
  for (std::size_t start = 0;;) {
    const std::size_t end = all.find('\n', start);
    lines.push_back(all.substr(start, end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }

  BruBlocks blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view header = trim_end(lines[i]);
    if (header.empty() || (header.back() != '{' && header.back() != '['))
      continue;
    const char open = header.back();
    const std::string_view name = trim(header.substr(0, header.size() - 1));
    // A header is one word that begins with an ASCII letter, then the bracket. "meta {" opens a
    // block, while "{" alone or "a b {" is passed over.
    if (name.empty() || !is_ascii_letter(name[0]) || contains_unicode_white_space(name))
      continue;
    const std::string_view closing = open == '{' ? "}" : "]";
    // The closing line may end in blanks: the last one of a file often does, without its line
    // break.
    std::size_t close = i + 1;
    // Only trailing blanks are ignored, so an indented "}" inside a JSON body does not end the
    // block. A block that is never closed runs to the end of the text.
    while (close < lines.size() && trim_end(lines[close]) != closing)
      ++close;
    const std::vector<std::string_view> body(lines.begin() + static_cast<long>(i) + 1,
                                             lines.begin() + static_cast<long>(close));
    BruBlock block;
    block.name = std::string(name);
    if (open == '[') {
      block.kind = BruBlockKind::List;
      block.items = collect_list_items(body);
    } else if (is_text_block_name(name)) {
      block.kind = BruBlockKind::Text;
      block.text = text_block_content(body);
    } else {
      // The kind is already Dictionary by default.
      block.entries = dictionary_content(body);
    }
    blocks.push_back(std::move(block));
    // Jumps to the closing line, so lines in a body are never taken for headers.
    i = close;
  }
  return blocks;
}

const BruBlock *find_bru_block(const BruBlocks &blocks, std::string_view name) {
  for (const BruBlock &block : blocks)
    if (block.name == name)
      return &block;
  return nullptr;
}

const BruBlock *find_bru_dictionary(const BruBlocks &blocks, std::string_view name) {
  const BruBlock *block = find_bru_block(blocks, name);
  return block && block->kind == BruBlockKind::Dictionary ? block : nullptr;
}

// Accepts a null block, so the result of a find function can be passed on without a check.
const BruEntry *find_bru_entry(const BruBlock *block, std::string_view key) {
  if (!block)
    return nullptr;
  for (const BruEntry &entry : block->entries)
    if (entry.key == key)
      return &entry;
  return nullptr;
}

// Replacing in place keeps the member's position and avoids a second member of the same name. A
// new name goes to the end.
void json_put(JsonValue &object, std::string_view key, JsonValue value) {
  for (JsonMember &member : object.members())
    if (member.name == key) {
      member.value = std::move(value);
      return;
    }
  object.members().push_back(JsonMember{std::string(key), std::move(value)});
}

JsonValue bru_entry_json(const BruEntry &entry) {
  JsonValue out = JsonValue::object();
  json_put(out, "name", JsonValue::string(entry.key));
  json_put(out, "value", JsonValue::string(entry.value));
  json_put(out, "enabled", JsonValue::boolean(entry.enabled));
  // Tests whether a description was given, not whether it has text: a bare "@description" yields
  // an empty one, which is written.
  if (entry.description)
    json_put(out, "description", JsonValue::string(*entry.description));
  return out;
}

// A missing block or one of another kind gives an empty array, so callers need no special case.
JsonValue bru_block_entries_json(const BruBlocks &blocks, std::string_view name) {
  JsonValue out = JsonValue::array();
  const BruBlock *block = find_bru_block(blocks, name);
  if (block && block->kind == BruBlockKind::Dictionary)
    for (const BruEntry &entry : block->entries)
      out.items().push_back(bru_entry_json(entry));
  return out;
}

std::string bru_block_text(const BruBlocks &blocks, std::string_view name) {
  const BruBlock *block = find_bru_block(blocks, name);
  return block && block->kind == BruBlockKind::Text ? block->text : std::string();
}

// Only scripts with text get a member, so the result may be an empty object.
JsonValue bru_script_json(const BruBlocks &blocks) {
  JsonValue out = JsonValue::object();
  if (std::string req = bru_block_text(blocks, "script:pre-request"); !req.empty())
    json_put(out, "req", JsonValue::string(std::move(req)));
  if (std::string res = bru_block_text(blocks, "script:post-response"); !res.empty())
    json_put(out, "res", JsonValue::string(std::move(res)));
  return out;
}

JsonValue bru_vars_json(const BruBlocks &blocks) {
  JsonValue out = JsonValue::object();
  if (JsonValue req = bru_block_entries_json(blocks, "vars:pre-request"); !req.items().empty())
    json_put(out, "req", std::move(req));
  if (JsonValue res = bru_block_entries_json(blocks, "vars:post-response"); !res.items().empty())
    json_put(out, "res", std::move(res));
  return out;
}

std::optional<std::uint64_t> bru_unsigned(std::string_view text) {
  text = trim(text);
  // std::from_chars does not accept a plus sign, so one is removed first. A second one fails the
  // digit check.
  if (text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  for (const char c : text)
    if (c < '0' || c > '9')
      return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 18446744073709551615 is the largest text that reads; one more overflows and gives none.
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

std::optional<std::string_view> bru_file_reference(std::string_view value) {
  // 6 is the length of "@file(", and 7 adds the closing bracket. "@file(x)" has 8 characters and
  // gives 1, while "@file()" gives an empty view. The result points into `value` and must not
  // outlive it.
  if (value.size() > 6 && value.starts_with("@file(") && value.ends_with(')'))
    return value.substr(6, value.size() - 7);
  return std::nullopt;
}

} // namespace selvor::importing
