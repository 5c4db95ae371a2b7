#pragma once

#include "base/error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct JsonMember;

// Where a value read with its comments starts (for a member's value: where its name starts),
// and the comments written beside it, so that a file people edit can be written back whole.
struct JsonNotes {
  TextPosition position;
  std::vector<std::string> comments_before; // on the lines before it, each comment's text
  std::string comment_after;                // on its own line after it (and its comma)
  std::vector<std::string> comments_at_end; // inside a container, before its closing bracket
};

// Notes that copy with their value.
class JsonNotesBox {
public:
  JsonNotesBox() = default;
  JsonNotesBox(const JsonNotesBox &other) { *this = other; }
  JsonNotesBox &operator=(const JsonNotesBox &other) {
    if (this != &other)
      notes_ = other.notes_ ? std::make_unique<JsonNotes>(*other.notes_) : nullptr;
    return *this;
  }
  JsonNotesBox(JsonNotesBox &&) noexcept = default;
  JsonNotesBox &operator=(JsonNotesBox &&) noexcept = default;

  const JsonNotes *get() const { return notes_.get(); }
  JsonNotes &edit() {
    if (!notes_)
      notes_ = std::make_unique<JsonNotes>();
    return *notes_;
  }

private:
  std::unique_ptr<JsonNotes> notes_;
};

// A parsed JSON value. Objects keep their members in text order, repeated names included, so
// that a record read from a value sees what a record read from text sees. Numbers keep their
// text.
class JsonValue {
public:
  enum class Type : std::uint8_t { null, boolean, number, string, array, object };

  JsonValue() = default;
  static JsonValue boolean(bool value);
  static JsonValue number(std::string text);
  static JsonValue string(std::string text);
  // Overloads, not `= {}` defaults: a default argument builds the vector where JsonMember is
  // still incomplete, which clang refuses.
  static JsonValue array();
  static JsonValue array(std::vector<JsonValue> items);
  static JsonValue object();
  static JsonValue object(std::vector<JsonMember> members);

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::null; }
  bool is_string() const { return type_ == Type::string; }
  bool is_object() const { return type_ == Type::object; }
  bool is_array() const { return type_ == Type::array; }

  bool as_bool() const { return bool_; }
  // The text of a string, or the JSON text of a number.
  const std::string &text() const { return text_; }
  const std::vector<JsonValue> &items() const { return items_; }
  std::vector<JsonValue> &items() { return items_; }
  const std::vector<JsonMember> &members() const { return members_; }
  std::vector<JsonMember> &members() { return members_; }

  // The last member of that name, or null.
  const JsonValue *find(std::string_view name) const;
  JsonValue *find(std::string_view name);

  // Position and comments: only values read with read_json_with_comments have them.
  const JsonNotes *notes() const { return notes_.get(); }
  JsonNotes &edit_notes() { return notes_.edit(); }

  bool operator==(const JsonValue &other) const;

private:
  Type type_ = Type::null;
  bool bool_ = false;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<JsonMember> members_;
  JsonNotesBox notes_;
};

struct JsonMember {
  std::string name;
  JsonValue value;

  bool operator==(const JsonMember &) const = default;
};

// JSON's own equality, where operator== compares the texts as written: a number by its value
// ("1.0" is 1), an object's members in any order.
bool json_same_value(const JsonValue &a, const JsonValue &b);

} // namespace selvor
