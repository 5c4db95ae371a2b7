#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct JsonMember;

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
  static JsonValue array(std::vector<JsonValue> items = {});
  static JsonValue object(std::vector<JsonMember> members = {});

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

  bool operator==(const JsonValue &other) const;

private:
  Type type_ = Type::null;
  bool bool_ = false;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<JsonMember> members_;
};

struct JsonMember {
  std::string name;
  JsonValue value;

  bool operator==(const JsonMember &) const = default;
};

} // namespace selvor
