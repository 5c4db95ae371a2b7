/*
 * Reads JSON with comments and trailing commas into a tree of Nodes that keeps the comments, and
 * writes such a tree back as compact or indented text. Parser::run checks the encoding of the
 * whole text, then descends through parse_value, parse_object and parse_array. On the way skip()
 * collects comments in pending_, and the next value, member or closing bracket takes them, while
 * finish_entry attaches a comment that follows a value on its line. The first failure ends the
 * parse and carries the current line and column. The two writers walk the finished tree
 * recursively and share no state with the parser.
 */
#include "keymap/lenient_json.h"

#include "base/try.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <tuple>

namespace selvor::keymap_json {
namespace {

// Counts open containers: 128 nested brackets are read and the 129th is refused. This bounds the
// recursion of the parser, and of the writers on any parsed tree.
constexpr size_t max_depth = 128;

// Gives the offset of the first byte of the bad sequence, not of the byte inside it that broke the
// rule; npos means the text is valid.
size_t first_invalid_utf8(std::string_view text_) {
  size_t i = 0;
  while (i < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[i]);
    // The sequence length comes from the lead byte's high bits; a continuation byte or one from
    // 0xF8 up gives 0 and is refused below.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    // The length is checked here so that the loop below cannot read past the end. Lead bytes 0xC0
    // and 0xC1 could only spell code points below 0x80, which must take one byte.
    if (len == 0 || i + len > text_.size() || (len == 2 && c < 0xC2))
      return i;
    // Keeps the payload bits of the lead byte; each continuation byte then adds six. For E2 82 AC:
    // 0x2, then 0x82, then 0x20AC.
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(text_[i + k]);
      if ((cc >> 6) != 0x2)
        return i;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses code points written longer than needed, surrogates and values above 0x10FFFF. ED A0
    // 80 has a valid shape but decodes to 0xD800, so it fails here.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return i;
    i += len;
  }
  return std::string_view::npos;
}

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::expected<Document, std::string> run() {
    // Done once up front, so parse_string can copy bytes from 0x80 up without checking them again.
    // Moving to the bad byte makes the error name its place.
    if (auto bad = first_invalid_utf8(text_); bad != std::string_view::npos) {
      move_to(bad);
      return fail("invalid UTF-8");
    }
    Document doc;
    doc.value = SELVOR_TRY(parse_value(0));
    // The writers do not print the comments_before of the node they are given, only those of its
    // children, so the root's comments are kept in the Document instead.
    doc.comments_before = std::move(doc.value.comments_before);
    doc.value.comments_before.clear();
    SELVOR_TRY(skip());
    if (pos_ < text_.size())
      return fail("trailing characters");
    // A comment on the same line as the root's end lands here too, because finish_entry runs only
    // for members and elements.
    doc.comments_after = std::move(pending_);
    return doc;
  }

private:
  using Result = std::expected<Node, std::string>;

  // Reports where the parser stands now, so callers fail before moving past the offending
  // character.
  std::unexpected<std::string> fail(std::string_view what) const {
    return std::unexpected(fmt::format("{} at line {} column {}", what, line_, column_));
  }

  // '\0' past the end lets callers look ahead without a bounds check; where the end must be told
  // from other input, they ask at_end().
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  bool at_end() const { return pos_ >= text_.size(); }

  // Must not be called at the end of the text. Columns count bytes, so a two-byte character moves
  // the column by 2.
  void advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    ++pos_;
  }

  // Moves forward only, byte by byte, so that line breaks on the way are counted.
  void move_to(size_t target) {
    while (pos_ < target)
      advance();
  }

  bool comment_starts() const { return peek() == '/' && (peek(1) == '/' || peek(1) == '*'); }

  std::expected<std::string, std::string> read_comment() {
    // The text is stored with its comment marks, so the writer can put it back unchanged.
    const size_t start = pos_;
    if (peek(1) == '/') {
      while (!at_end() && peek() != '\n')
        advance();
      size_t end = pos_;
      // With "\r\n" line ends the '\r' belongs to the line break, not to the comment.
      if (end > start && text_[end - 1] == '\r')
        --end;
      return std::string(text_.substr(start, end - start));
    }
    advance();
    advance();
    while (!(peek() == '*' && peek(1) == '/')) {
      if (at_end())
        return fail("unterminated comment");
      advance();
    }
    advance();
    advance();
    return std::string(text_.substr(start, pos_ - start));
  }

  // Blanks and comments; comments wait in pending_ for the value they belong to.
  std::expected<void, std::string> skip() {
    while (!at_end()) {
      const char c = peek();
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        advance();
      } else if (comment_starts()) {
        auto comment = SELVOR_TRY(read_comment());
        pending_.push_back(std::move(comment));
      } else {
        break;
      }
    }
    return {};
  }

  // After a value: a comma and a comment on the same line belong to it.
  std::expected<bool, std::string> finish_entry(Node &value) {
    // Stops at a line break, so a comment on the next line is left for the next entry.
    auto blanks = [&] {
      while (peek() == ' ' || peek() == '\t')
        advance();
    };
    blanks();
    bool comma = false;
    // For `1, // one` this returns true and attaches "// one". A comma on a later line is left to
    // the container's loop.
    if (peek() == ',') {
      advance();
      comma = true;
      blanks();
    }
    // Takes one comment; a second one on the line waits in pending_ for what comes next.
    if (comment_starts()) {
      value.comment_after = SELVOR_TRY(read_comment());
    }
    return comma;
  }

  // Empties the list as it hands it over, so no comment is attached twice.
  std::vector<std::string> take_pending() { return std::exchange(pending_, {}); }

  Result parse_value(size_t depth) {
    SELVOR_TRY(skip());
    Node node;
    // Taken before a container's contents are read; otherwise its first child would get these
    // comments.
    node.comments_before = take_pending();
    node.line = line_;
    node.column = column_;
    if (at_end())
      return fail("unexpected end of input");
    const char c = peek();
    if (c == '{' || c == '[') {
      if (depth + 1 > max_depth)
        return fail("nesting deeper than 128 levels");
      return c == '{' ? parse_object(std::move(node), depth + 1)
                      : parse_array(std::move(node), depth + 1);
    }
    if (c == '"') {
      node.text = SELVOR_TRY(parse_string());
      node.kind = Node::Kind::string;
      return node;
    }
    if (c == '-' || (c >= '0' && c <= '9'))
      return parse_number(std::move(node));
    for (auto [word, kind, value] : {std::tuple{"true", Node::Kind::boolean, true},
                                     std::tuple{"false", Node::Kind::boolean, false},
                                     std::tuple{"null", Node::Kind::null, false}}) {
      const std::string_view w(word);
      // What follows the word is not looked at here: `truex` reads as true, and the caller then
      // fails at the x.
      if (text_.substr(pos_, w.size()) == w) {
        move_to(pos_ + w.size());
        node.kind = kind;
        node.boolean = value;
        return node;
      }
    }
    return fail("expected value");
  }

  Result parse_object(Node node, size_t depth) {
    node.kind = Node::Kind::object;
    advance();
    // True at the start and after a comma. The closing bracket is tested first, so `{"a": 1,}` is
    // accepted, while `{,}` fails because a name must come next.
    bool expect_member = true;
    while (true) {
      SELVOR_TRY(skip());
      if (at_end())
        return fail("unexpected end of input");
      if (peek() == '}') {
        // Comments with no member after them stay with the container.
        node.comments_at_end = take_pending();
        advance();
        return node;
      }
      if (!expect_member) {
        if (peek() != ',')
          return fail("expected ',' or '}'");
        advance();
        expect_member = true;
        continue;
      }
      if (peek() != '"')
        return fail("expected a member name in double quotes");
      Member member;
      std::vector<std::string> comments = take_pending();
      const size_t name_line = line_, name_column = column_;
      member.name = SELVOR_TRY(parse_string());
      SELVOR_TRY(skip());
      if (peek() != ':')
        return fail("expected ':'");
      advance();
      auto value = parse_value(depth);
      if (!value)
        return value;
      member.value = std::move(*value);
      comments.insert(comments.end(), member.value.comments_before.begin(),
                      member.value.comments_before.end());
      member.value.comments_before = std::move(comments);
      // Replaces the value's own position, so messages about a member point at its name.
      member.value.line = name_line;
      member.value.column = name_column;
      expect_member = SELVOR_TRY(finish_entry(member.value));
      node.members.push_back(std::move(member));
    }
  }

  Result parse_array(Node node, size_t depth) {
    node.kind = Node::Kind::array;
    advance();
    bool expect_item = true;
    while (true) {
      SELVOR_TRY(skip());
      if (at_end())
        return fail("unexpected end of input");
      if (peek() == ']') {
        node.comments_at_end = take_pending();
        advance();
        return node;
      }
      if (!expect_item) {
        if (peek() != ',')
          return fail("expected ',' or ']'");
        advance();
        expect_item = true;
        continue;
      }
      if (peek() == ',')
        return fail("expected value");
      auto item = parse_value(depth);
      if (!item)
        return item;
      // In `[1, 2,]` this gives true after the 2, and the bracket test at the top of the loop then
      // closes the array.
      expect_item = SELVOR_TRY(finish_entry(*item));
      node.items.push_back(std::move(*item));
    }
  }

  std::expected<std::string, std::string> parse_string() {
    // Steps over the opening quote, which the callers have already seen.
    advance();
    std::string out;
    while (true) {
      if (at_end())
        return fail("unexpected end of input in a string");
      const char c = peek();
      if (c == '"') {
        advance();
        return out;
      }
      // Raw line breaks and tabs must be escaped. Without the cast, bytes from 0x80 up would be
      // negative where char is signed and be refused as well.
      if (static_cast<unsigned char>(c) < 0x20)
        return fail("control character in a string");
      if (c != '\\') {
        out += c;
        advance();
        continue;
      }
      advance();
      // At the end of the text this is '\0', which falls to the default case and fails.
      const char e = peek();
      switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto cp = hex4(pos_ + 1);
        if (!cp)
          return fail("invalid \\u escape");
        // Stops on the last of the four digits, not after it; the advance() after the switch takes
        // the final step, as for one-letter escapes.
        move_to(pos_ + 4);
        if (*cp >= 0xD800 && *cp < 0xDC00) {
          auto low = peek(1) == '\\' && peek(2) == 'u' ? hex4(pos_ + 3) : std::nullopt;
          if (!low || *low < 0xDC00 || *low > 0xDFFF)
            return fail("unpaired surrogate in a \\u escape");
          move_to(pos_ + 6);
          *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
          return fail("unpaired surrogate in a \\u escape");
        }
        append_utf8(out, *cp);
        break;
      }
      default:
        return fail("invalid escape in a string");
      }
      advance();
    }
  }

  std::optional<uint32_t> hex4(size_t at) const {
    // Fewer than four bytes left gives none, as does a character that is not a hex digit.
    if (at + 4 > text_.size())
      return std::nullopt;
    uint32_t v = 0;
    for (char c : text_.substr(at, 4)) {
      const int digit = hex_digit_value(c);
      if (digit < 0)
        return std::nullopt;
      v = (v << 4) | static_cast<uint32_t>(digit);
    }
    return v;
  }

  Result parse_number(Node node) {
    const size_t start = pos_;
    auto digits = [&] {
      size_t n = 0;
      while (peek() >= '0' && peek() <= '9') {
        advance();
        ++n;
      }
      return n;
    };
    if (peek() == '-')
      advance();
    // A leading zero ends the integer part: `01` reads as 0, and the caller then refuses the 1.
    if (peek() == '0')
      advance();
    else if (digits() == 0)
      return fail("invalid number");
    if (peek() == '.') {
      advance();
      if (digits() == 0)
        return fail("invalid number");
    }
    if (peek() == 'e' || peek() == 'E') {
      advance();
      if (peek() == '+' || peek() == '-')
        advance();
      if (digits() == 0)
        return fail("invalid number");
    }
    node.kind = Node::Kind::number;
    // The number is kept as written, so 1.50 or a value too large for a double is written back
    // digit for digit.
    node.text = std::string(text_.substr(start, pos_ - start));
    return node;
  }

  std::string_view text_;
  // Changed through advance() alone, which keeps line_ and column_ in step with it.
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t column_ = 1;
  std::vector<std::string> pending_;
};

// Comments are left out. Numbers go out as stored, strings are escaped anew, and repeated member
// names are all written.
void compact(std::string &out, const Node &n) {
  switch (n.kind) {
  case Node::Kind::null:
    out += "null";
    return;
  case Node::Kind::boolean:
    out += n.boolean ? "true" : "false";
    return;
  case Node::Kind::number:
    out += n.text;
    return;
  case Node::Kind::string:
    append_json_string(out, n.text);
    return;
  case Node::Kind::array:
    out += '[';
    for (size_t i = 0; i < n.items.size(); ++i) {
      if (i)
        out += ',';
      compact(out, n.items[i]);
    }
    out += ']';
    return;
  case Node::Kind::object:
    out += '{';
    for (size_t i = 0; i < n.members.size(); ++i) {
      if (i)
        out += ',';
      append_json_string(out, n.members[i].name);
      out += ':';
      compact(out, n.members[i].value);
    }
    out += '}';
    return;
  }
}

void pretty(std::string &out, const Node &n, size_t indent) {
  const bool is_array = n.kind == Node::Kind::array;
  if (!is_array && n.kind != Node::Kind::object) {
    compact(out, n);
    return;
  }
  const size_t count = is_array ? n.items.size() : n.members.size();
  // A container that holds nothing but comments takes the long form, or the comments would be
  // lost.
  if (count == 0 && n.comments_at_end.empty()) {
    out += is_array ? "[]" : "{}";
    return;
  }
  // indent is the depth of the line the value starts on; its children sit two further in and the
  // closing bracket returns to it. The caller has already written that line's beginning.
  const std::string pad(indent + 2, ' ');
  out += is_array ? "[\n" : "{\n";
  for (size_t i = 0; i < count; ++i) {
    const Node &v = is_array ? n.items[i] : n.members[i].value;
    for (const std::string &c : v.comments_before)
      out += pad + c + "\n";
    out += pad;
    if (!is_array) {
      append_json_string(out, n.members[i].name);
      out += ": ";
    }
    pretty(out, v, indent + 2);
    // The comma goes before the comment: after a `//` comment it would become part of it.
    if (i + 1 < count)
      out += ',';
    if (!v.comment_after.empty())
      out += " " + v.comment_after;
    out += '\n';
  }
  for (const std::string &c : n.comments_at_end)
    out += pad + c + "\n";
  out += std::string(indent, ' ');
  out += is_array ? ']' : '}';
}

} // namespace

// Nodes built by these functions keep line and column 0, which no parsed node has.
Node Node::string_value(std::string value) {
  Node n;
  n.kind = Kind::string;
  n.text = std::move(value);
  return n;
}

Node Node::array_value(std::vector<Node> items) {
  Node n;
  n.kind = Kind::array;
  n.items = std::move(items);
  return n;
}

Node Node::object_value(std::vector<Member> members) {
  Node n;
  n.kind = Kind::object;
  n.members = std::move(members);
  return n;
}

std::expected<Document, std::string> parse(std::string_view text) { return Parser(text).run(); }

bool is_valid_utf8(std::string_view text) {
  return first_invalid_utf8(text) == std::string_view::npos;
}

std::string to_compact(const Node &node) {
  std::string out;
  compact(out, node);
  return out;
}

std::string to_pretty(const Node &node) {
  std::string out;
  pretty(out, node, 0);
  return out;
}

std::string_view kind_name(Node::Kind kind) {
  switch (kind) {
  case Node::Kind::null:
    return "null";
  case Node::Kind::boolean:
    return "a boolean";
  case Node::Kind::number:
    return "a number";
  case Node::Kind::string:
    return "a string";
  case Node::Kind::array:
    return "an array";
  case Node::Kind::object:
    return "an object";
  }
  return "a value";
}

} // namespace selvor::keymap_json
