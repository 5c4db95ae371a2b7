/*
 * Turns JSON text into typed values and back in one call, so that tests can compare plain strings.
 */
#pragma once

#include "domain/json/fields.h"

#include <string>
#include <string_view>

namespace selvor::testing {

// A record read from a whole text, or the error's text.
template <class T> JsonResult<T> read_text(std::string_view text) {
  return read_whole<T>(text, [](JsonReader &r) { return read_as<T>(r); });
}

// Success gives "ok", so one string comparison covers both outcomes. T must be named, since the
// argument does not reveal it.
template <class T> std::string error_text(std::string_view text) {
  auto result = read_text<T>(text);
  return result ? std::string("ok") : result.error().text();
}

template <class T> std::string compact(const T &value) {
  JsonWriter w(JsonLayout::compact);
  write_value(w, value);
  return w.take();
}

template <class T> std::string pretty(const T &value) {
  JsonWriter w(JsonLayout::pretty);
  write_value(w, value);
  return w.take();
}

} // namespace selvor::testing
