#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::keymap_json {

struct Member;

// A value of JSON extended with comments and trailing commas, as keymap files are written.
// Comments stay attached to the value or member they stand beside, so that a file can be
// written back without losing them. Objects keep repeated member names as written.
struct Node {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::string text; // a string's value, or a number's JSON text
  std::vector<Node> items;
  std::vector<Member> members;

  size_t line = 0; // where the value (or its member's name) starts, from 1
  size_t column = 0;

  std::vector<std::string> comments_before; // on the lines before it, each comment's text
  std::string comment_after;                // on the same line after it
  std::vector<std::string> comments_at_end; // inside a container, before its closing bracket

  bool is_string() const { return kind == Kind::string; }
  bool is_null() const { return kind == Kind::null; }

  static Node string_value(std::string value);
  static Node array_value(std::vector<Node> items);
  static Node object_value(std::vector<Member> members);
};

struct Member {
  std::string name;
  Node value; // its comments are the member's
};

struct Document {
  std::vector<std::string> comments_before; // before the value
  Node value;
  std::vector<std::string> comments_after; // after it
};

// Reads one value; blanks and comments may surround it. Errors name the line and column:
// "expected value at line 3 column 5". Nesting deeper than 128 levels is an error.
std::expected<Document, std::string> parse(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The value as compact JSON without comments (for action arguments).
std::string to_compact(const Node &node);

// The value indented by two spaces a level, each member and element on its own line,
// comments where they stood; no line end after the last bracket.
std::string to_pretty(const Node &node);

// The name of a value's kind for messages: "null", "a boolean", "a number", ...
std::string_view kind_name(Node::Kind kind);

} // namespace selvor::keymap_json
