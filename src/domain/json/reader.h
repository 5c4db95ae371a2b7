#pragma once

#include "domain/json/error.h"
#include "domain/json/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// Strict JSON for stored documents; relaxed (comments, one trailing comma) for files that
// people edit by hand.
enum class JsonSyntax : std::uint8_t { strict, relaxed };

// Arrays and objects may nest this deep (the outermost counts); one more level is refused.
// Hand-edited relaxed files stop one level sooner, as their readers always have.
inline constexpr std::size_t json_nesting_limit = 128;
inline constexpr std::size_t relaxed_json_nesting_limit = 127;

// A pull reader over one JSON text, positioned between values. Record readers take values
// straight from it, so every error carries the position where it was found.
class JsonReader {
public:
  enum class Next : std::uint8_t { end, null, boolean, number, string, array, object, other };

  explicit JsonReader(std::string_view text, JsonSyntax syntax = JsonSyntax::strict);

  JsonSyntax syntax() const { return syntax_; }

  // Skips white space (and comments) and tells what begins the next value.
  JsonResult<Next> peek();

  JsonResult<std::string> read_string(std::string_view expected = "a string");
  JsonResult<bool> read_bool();
  JsonResult<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);
  JsonResult<std::int64_t> read_signed(std::string_view expected = "i64");
  JsonResult<double> read_double(std::string_view expected = "f64");
  // True (and the null consumed) when the next value is null.
  JsonResult<bool> read_null();

  // Objects: begin_object() then next_key() until it gives none (the brace consumed).
  JsonResult<void> begin_object(std::string_view expected = "a map");
  JsonResult<std::optional<std::string>> next_key();
  // Arrays: begin_array() then next_element() until false (the bracket consumed).
  JsonResult<void> begin_array(std::string_view expected = "a sequence");
  JsonResult<bool> next_element();
  // Closes an array whose reader wants no more elements: more are "trailing characters".
  JsonResult<void> end_array();

  JsonResult<void> skip_value();
  JsonResult<JsonValue> read_value();

  // After the top-level value only white space (and comments) may follow.
  JsonResult<void> finish();

  // Relaxed texts only: each comment skipped from now on is added to `sink` with where it starts.
  struct Comment {
    std::string text;
    std::size_t start = 0;
  };
  void keep_comments(std::vector<Comment> *sink) { comments_ = sink; }
  // The byte the reader stands at, and where the last key read by next_key() began.
  std::size_t offset() const { return pos_; }
  std::size_t last_key_offset() const { return key_start_; }

  // An error at the last byte consumed, or at the next one.
  JsonError error(std::string message) const;
  JsonError peek_error(std::string message);
  // "invalid type: <what the next value is>, expected <expected>"; consumes that value.
  JsonError invalid_type(std::string_view expected);
  // "invalid value: integer `<n>`, expected <expected>", at the last byte consumed.
  JsonError invalid_value(std::string_view what, std::string_view expected) const;

private:
  struct Number {
    bool negative = false;
    bool integer = false;
    std::uint64_t magnitude = 0;
    double value = 0;
  };

  JsonResult<void> skip_space();
  JsonResult<std::string> parse_string_body();
  JsonResult<Number> parse_number();
  JsonResult<void> parse_ident(std::string_view rest);
  JsonResult<void> enter(char bracket);
  void leave() { open_.pop_back(); }
  int peek_byte() const {
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
  }
  JsonResult<JsonValue> read_value_at_depth();
  JsonError position_error(std::string message, std::size_t index) const;
  std::string describe_number(const Number &number) const;

  std::string_view text_;
  std::size_t pos_ = 0;
  JsonSyntax syntax_;
  // One entry per open container: 1 while its first member or element is still to come.
  std::vector<std::uint8_t> open_;
  std::vector<Comment> *comments_ = nullptr;
  std::size_t key_start_ = 0;
};

// A relaxed text read whole, with its comments (see JsonNotes), as keymap files are kept.
struct JsonDocument {
  std::vector<std::string> comments_before; // before the value
  JsonValue value;
  std::vector<std::string> comments_after; // after it
};
JsonResult<JsonDocument> read_json_with_comments(std::string_view text);

// The one parse entry for JSON-like texts: the whole text as one value.
JsonResult<JsonValue> parse_json(std::string_view text, JsonSyntax syntax = JsonSyntax::strict);

} // namespace selvor
