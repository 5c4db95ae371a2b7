// Node's Buffer texts and URLSearchParams maps.
#include "base/hex.h"
#include "base/try.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_runtime.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_buffer.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <cmath>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::P;

std::string encoding_of(const Dynamic &v) {
  std::string name = script_value_to_text(v);
  while (!name.empty() && name.front() == '"')
    name.erase(name.begin());
  while (!name.empty() && name.back() == '"')
    name.pop_back();
  return name;
}

std::uint8_t byte_of(const Dynamic &v) {
  const double x = js_number_of(v);
  if (std::isnan(x) || x < 0)
    return 0;
  return static_cast<std::uint8_t>(std::min(std::trunc(x), 255.0));
}

std::string bytes_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (auto b = postman::buffer_bytes_of(v))
    return std::move(*b);
  if (const WordArray *w = as_word_array(v)) {
    const WordArray::Bytes b = w->bytes();
    return std::string(b.begin(), b.end());
  }
  if (v.is(Kind::array)) {
    std::string out;
    for (const auto &e : v.as_array())
      out += static_cast<char>(byte_of(e));
    return out;
  }
  return script_value_to_text(v);
}

// U+FFFD for each maximal piece that starts no valid sequence (a cut-off E2 82 is one), as
// node's Buffer decodes, not one per byte.
std::string lossy_text(std::string_view bytes) { return postman::decode_bytes(bytes, "utf8"); }

// Buffer.from gives the sandbox's Buffer object, with Node's encodings, in every syntax, not a
// text: Bruno's Node and Postman's sandbox both hand out a Buffer, and one form keeps a value
// that moves between the two the same (unpadded base64 decodes, hex stops at the first bad
// pair, array numbers wrap modulo 256, an unknown encoding is a TypeError).
NativeResult f_buffer_from(const CallContext &, CallArgs a) {
  return postman::buffer_from_value(*a[0], Dynamic::from_text(encoding_of(*a[1])));
}

// A word array or an array of byte numbers as the bytes it holds, any other value as the UTF-8
// of its text; an unknown encoding is "utf8" there. A Buffer refuses an unknown encoding, as
// its toString method does (an empty name is "utf8").
NativeResult f_buffer_to_string(const CallContext &, CallArgs a) {
  const std::string encoding = encoding_of(*a[1]);
  if (postman::buffer_bytes_of(*a[0]) && !encoding.empty())
    SELVOR_TRY(postman::encoding_argument(Dynamic::from_text(encoding)));
  return Dynamic::from_text(postman::decode_bytes(bytes_of(*a[0]), encoding));
}

// "+" is a space and percent escapes are bytes; bytes that are not UTF-8 become U+FFFD.
std::string form_decode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      bytes += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
               hex_digit_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return lossy_text(bytes);
}

// Adds a value under a name; a name seen again holds every value in order.
void add_param(ScriptMap &m, std::string_view name, Dynamic value) {
  Dynamic *old = m.find(name);
  if (!old) {
    m.set(scrivel::ImmutableString(name), std::move(value));
    return;
  }
  if (!read_through(*old).is(Kind::array)) {
    Array both;
    both.push_back(old->clone());
    *old = Dynamic::from_array(std::move(both));
  }
  old->as_array().push_back(std::move(value));
}

// Not form_decode's body: a repeated name keeps every value here, which getAll reads.
NativeResult f_search_params(const CallContext &, CallArgs a) {
  std::u16string s = utf16_of(a[0]->as_string().view());
  std::size_t b = 0, e = s.size();
  while (b < e && is_js_space(s[b]))
    ++b;
  while (e > b && is_js_space(s[e - 1]))
    --e;
  std::string text = utf8_of(s.substr(b, e - b));
  std::size_t start = text.find_first_not_of('?');
  text = start == std::string::npos ? std::string() : text.substr(start);
  ScriptMap out;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t amp = text.find('&', at);
    if (amp == std::string::npos)
      amp = text.size();
    const std::string_view piece = std::string_view(text).substr(at, amp - at);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      const std::string name = form_decode(piece.substr(0, eq));
      const std::string value =
          eq == std::string_view::npos ? std::string() : form_decode(piece.substr(eq + 1));
      add_param(out, name, Dynamic::from_text(value));
    }
    at = amp + 1;
  }
  return Dynamic::from_map(std::move(out));
}

NativeResult f_params_set(const CallContext &, CallArgs a) {
  ScriptMap out = a[0]->as_map().clone();
  out.set(scrivel::ImmutableString(script_value_to_text(*a[1])), a[2]->clone());
  return Dynamic::from_map(std::move(out));
}

NativeResult f_params_append(const CallContext &, CallArgs a) {
  ScriptMap out = a[0]->as_map().clone();
  add_param(out, script_value_to_text(*a[1]), a[2]->clone());
  return Dynamic::from_map(std::move(out));
}

// URLSearchParams.get: null for a name that is not there, as JavaScript gives.
NativeResult f_params_get(const CallContext &, CallArgs a) {
  const Dynamic *v = a[0]->as_map().find(script_value_to_text(*a[1]));
  if (!v)
    return js_null();
  const Dynamic &r = read_through(*v);
  if (r.is(Kind::array))
    return r.as_array().empty() ? Dynamic() : r.as_array()[0].clone();
  return v->clone();
}

NativeResult f_params_get_all(const CallContext &, CallArgs a) {
  const Dynamic *v = a[0]->as_map().find(script_value_to_text(*a[1]));
  if (!v)
    return Dynamic::from_array({});
  if (read_through(*v).is(Kind::array))
    return read_through(*v).clone();
  Array one;
  one.push_back(v->clone());
  return Dynamic::from_array(std::move(one));
}

NativeResult f_params_has(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(a[0]->as_map().find(script_value_to_text(*a[1])) != nullptr);
}

NativeResult f_params_delete(const CallContext &, CallArgs a) {
  const std::string name = script_value_to_text(*a[1]);
  ScriptMap out;
  for (const auto &entry : a[0]->as_map().entries())
    if (entry.key.view() != name)
      out.set(entry.key, entry.value.clone());
  return Dynamic::from_map(std::move(out));
}

const scrivel::NativeFnDesc buffer_table[] = {
    {"buffer_from", f_buffer_from, native_flags::V, 2, {T::any, T::any}},
    {"buffer_to_string", f_buffer_to_string, native_flags::V, 2, {T::any, T::string}, T::string},
    {"url_search_params", f_search_params, P, 1, {T::string}, T::map},
    {"url_params_set", f_params_set, P, 3, {T::map, T::any, T::any}, T::map},
    {"url_params_append", f_params_append, P, 3, {T::map, T::any, T::any}, T::map},
    {"url_params_get", f_params_get, P, 2, {T::map, T::any}},
    {"url_params_get_all", f_params_get_all, P, 2, {T::map, T::any}, T::array},
    {"url_params_has", f_params_has, P, 2, {T::map, T::any}, T::boolean},
    {"url_params_delete", f_params_delete, P, 2, {T::map, T::any}, T::map},
};

} // namespace

std::span<const scrivel::NativeFnDesc> js_buffer_functions() { return buffer_table; }

} // namespace selvor::script
