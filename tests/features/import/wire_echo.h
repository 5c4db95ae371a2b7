#pragma once

#include "domain/json/value.h"
#include "domain/json/writer.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What the wire checks of imported collections share when they compare httpbin's echoes.
namespace selvor::wire_echo {

// A JSON text with object members in name order, so that two echoes compare as values.
inline std::string sorted_text(const JsonValue &value) {
  JsonWriter writer(JsonLayout::compact);
  std::function<void(const JsonValue &)> write = [&](const JsonValue &v) {
    if (v.is_object()) {
      std::vector<const JsonMember *> members;
      for (const JsonMember &m : v.members())
        members.push_back(&m);
      std::sort(members.begin(), members.end(),
                [](const JsonMember *a, const JsonMember *b) { return a->name < b->name; });
      writer.begin_object();
      for (const JsonMember *m : members) {
        writer.key(m->name);
        write(m->value);
      }
      writer.end_object();
    } else if (v.is_array()) {
      writer.begin_array();
      for (const JsonValue &item : v.items())
        write(item);
      writer.end_array();
    } else {
      writer.value(v);
    }
  };
  write(value);
  return writer.take();
}

inline const JsonValue *member(const JsonValue &v, std::string_view name) {
  return v.is_object() ? v.find(name) : nullptr;
}

// The echoed URL without scheme and host: path and query.
inline std::string echoed_path(const JsonValue &echo) {
  std::string path = member(echo, "url") ? member(echo, "url")->text() : "";
  if (const auto scheme = path.find("://"); scheme != std::string::npos)
    path = path.substr(std::min(path.size(), path.find('/', scheme + 3)));
  return path;
}

// The echo's method, its path and query, the named members as echoed, and `headers`.
inline JsonValue reduced_echo(const JsonValue &echo, std::initializer_list<std::string_view> keys,
                              JsonValue headers) {
  JsonValue out = JsonValue::object();
  const auto copy = [&](std::string_view key) {
    const JsonValue *v = member(echo, key);
    out.members().push_back({std::string(key), v ? *v : JsonValue()});
  };
  copy("method");
  out.members().push_back({"path", JsonValue::string(echoed_path(echo))});
  for (std::string_view key : keys)
    copy(key);
  out.members().push_back({"headers", std::move(headers)});
  return out;
}

} // namespace selvor::wire_echo
