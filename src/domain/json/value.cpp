/*
 * Builds JSON values through factories that set the type and the one payload that goes with it,
 * finds members by name and compares values in two ways. operator== compares what is stored, in
 * order; json_same_value walks both trees by meaning and falls back on operator== for null,
 * booleans and strings.
 */
#include "domain/json/value.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace selvor {

JsonValue JsonValue::boolean(bool value) {
  JsonValue v;
  v.type_ = Type::boolean;
  v.bool_ = value;
  return v;
}

JsonValue JsonValue::number(std::string text) {
  JsonValue v;
  v.type_ = Type::number;
  v.text_ = std::move(text);
  return v;
}

JsonValue JsonValue::string(std::string text) {
  JsonValue v;
  v.type_ = Type::string;
  v.text_ = std::move(text);
  return v;
}

JsonValue JsonValue::array() {
  JsonValue v;
  v.type_ = Type::array;
  return v;
}

JsonValue JsonValue::array(std::vector<JsonValue> items) {
  JsonValue v;
  v.type_ = Type::array;
  v.items_ = std::move(items);
  return v;
}

JsonValue JsonValue::object() {
  JsonValue v;
  v.type_ = Type::object;
  return v;
}

JsonValue JsonValue::object(std::vector<JsonMember> members) {
  JsonValue v;
  v.type_ = Type::object;
  v.members_ = std::move(members);
  return v;
}

// Runs to the end without stopping at a match, so a repeated name gives its last value. A value
// that is no object has no members and gives null.
const JsonValue *JsonValue::find(std::string_view name) const {
  const JsonValue *found = nullptr;
  for (const JsonMember &member : members_)
    if (member.name == name)
      found = &member.value;
  return found;
}

JsonValue *JsonValue::find(std::string_view name) {
  return const_cast<JsonValue *>(static_cast<const JsonValue &>(*this).find(name));
}

// notes_ takes no part: two values that differ just in position or comments are equal.
bool JsonValue::operator==(const JsonValue &other) const {
  return type_ == other.type_ && bool_ == other.bool_ && text_ == other.text_ &&
         items_ == other.items_ && members_ == other.members_;
}

bool json_same_value(const JsonValue &a, const JsonValue &b) {
  if (a.type() != b.type())
    return false;
  switch (a.type()) {
  case JsonValue::Type::number: {
    if (a.text() == b.text())
      return true;
    double x = 0, y = 0;
    const std::string &s = a.text(), &t = b.text();
    // "1.0" and "1" differ as text but both parse to 1. A number out of range for a double, such
    // as 1e999, fails to parse and equals only the same text.
    return std::from_chars(s.data(), s.data() + s.size(), x).ec == std::errc() &&
           std::from_chars(t.data(), t.data() + t.size(), y).ec == std::errc() && x == y;
  }
  case JsonValue::Type::array:
    return std::equal(a.items().begin(), a.items().end(), b.items().begin(), b.items().end(),
                      json_same_value);
  case JsonValue::Type::object: {
    // The loop looks up a's names in b, so it would not notice an extra member of b without this
    // size check.
    if (a.members().size() != b.members().size())
      return false;
    for (const JsonMember &m : a.members()) {
      const JsonValue *other = b.find(m.name);
      if (!other || !json_same_value(m.value, *other))
        return false;
    }
    return true;
  }
  default:
    return a == b;
  }
}

} // namespace selvor
