// The script API's own helpers: digests and hex, form and URL coding, URL parts, and the
// header rows of req/res-shaped maps.
#include "base/try.h"
#include "domain/crypto/digest.h"
#include "domain/dynamic/random_source.h"
#include "domain/text/ascii.h"
#include "domain/text/base64.h"
#include "domain/url/form_urlencoded.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/url.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/run/host_tables.h"
#include "script/run/script_rows.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include "base/hex.h"
#include "script/native_flags.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace selvor::script {

namespace {

using crypto::HashAlgorithm;
using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

// Borrows the string argument at i without copying it, so the view must not outlive the call's
// arguments. It checks no kind: use it only for a parameter that helper_api_table declares as
// T::string.
std::string_view text(CallArgs a, std::size_t i) { return a[i]->as_string().view(); }
Dynamic text_value(std::string_view s) { return Dynamic::from_text(s); }

// The algorithm is a template argument so that each table row gets a plain function pointer of its
// own. The script receives lower-case hex, since raw digest bytes need not be valid text.
template <HashAlgorithm A> NativeResult f_digest(const CallContext &, CallArgs a) {
  return text_value(crypto::hex_lower(crypto::digest(A, text(a, 0))));
}

// The two script arguments are passed on in the order given. Key and message are not
// interchangeable in HMAC, so swapping them here would silently change every result.
template <HashAlgorithm A> NativeResult f_hmac(const CallContext &, CallArgs a) {
  return text_value(crypto::hex_lower(crypto::hmac(A, text(a, 0), text(a, 1))));
}

NativeResult f_hex_encode(const CallContext &, CallArgs a) {
  return text_value(crypto::hex_lower(text(a, 0)));
}

// Pairs that are no hex byte are skipped; "+" and a digit count as that digit.
NativeResult f_hex_decode(const CallContext &, CallArgs a) {
  // Outer whitespace has to go first, as it would shift the pairing: " 4142" would be read as "
  // 4", "14" and a lone "2".
  const std::string_view s = trim_ascii(text(a, 0));
  std::string bytes;
  // The bound leaves an odd last digit unread: "414" gives the single byte 0x41.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    // The plus sign stands for zero in the first place of a pair only, so "+A" gives 0 * 16 + 10 =
    // 10.
    const int hi = s[i] == '+' ? 0 : hex_digit_value(s[i]);
    const int lo = hex_digit_value(s[i + 1]);
    if (hi >= 0 && lo >= 0)
      bytes += static_cast<char>(hi * 16 + lo);
  }
  // The result is script text, so bytes that are not valid UTF-8 may not survive: hex_encode of
  // the result can differ from the input.
  return text_value(url::utf8_lossy(bytes));
}

// Draws one random byte per character and maps it to an index in the alphabet. With low_bits the
// lowest six bits are the index, so the alphabet must hold at least 64 characters; otherwise the
// byte is reduced modulo the alphabet's size, which must not be zero. Byte 200 gives index 8 with
// low_bits (200 & 63) and index 14 with 62 characters (200 % 62).
std::expected<std::string, scrivel::EvalErrorPtr>
random_text(std::size_t n, std::string_view alphabet, bool low_bits) {
  std::vector<std::uint8_t> bytes(n);
  // Going on after a failure would turn the zero-filled buffer into the alphabet's first character
  // repeated n times, which anyone could predict.
  if (!system_random_fill(bytes))
    return std::unexpected(js_error("Error: the system's random source failed"));
  std::string out;
  out.reserve(n);
  for (std::uint8_t b : bytes)
    out += alphabet[low_bits ? (b & 63) : b % alphabet.size()];
  return out;
}

// 1 to 128 letters and digits, for a nonce or a PKCE verifier.
NativeResult f_random_string(const CallContext &, CallArgs a) {
  // Lengths out of range are moved to the nearest limit, not refused: -5 gives 1 character and 500
  // gives 128. The clamp works on the signed value, before the cast to size_t could make a
  // negative length huge.
  const std::int64_t n = std::clamp<std::int64_t>(a[0]->as_int(), 1, 128);
  auto t = SELVOR_TRY(random_text(static_cast<std::size_t>(n),
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                                  false));
  return text_value(t);
}

// nanoid's URL alphabet; 21 characters unless a size is given.
NativeResult f_nanoid_id(const CallContext &, CallArgs a) {
  constexpr double most = 1 << 20;
  const Dynamic &size = read_through(*a[0]);
  double n = size.is_unit() ? 21 : js_number_of(size);
  // NaN and negative sizes give an empty text, and 3.9 gives 3 characters. NaN needs its own test
  // because both n < 0 and n > most are false for it.
  n = std::isnan(n) || n < 0 ? 0 : std::trunc(n);
  // The limit is checked while n is still a double: infinity gets this far, and casting a double
  // outside size_t's range is undefined.
  if (n > most)
    return std::unexpected(js_error("RangeError: Invalid string length"));
  // This alphabet has exactly 64 characters, as the six-bit index of low_bits needs. With one
  // character fewer, a byte of 63 would index past its letters.
  auto t = SELVOR_TRY(
      random_text(static_cast<std::size_t>(n),
                  "useandom-26T198340PX75pxJACKVERYMINDBUSHWOLF_GQZbfghjklqvwyzrict", true));
  return text_value(t);
}

NativeResult f_url_encode(const CallContext &, CallArgs a) {
  return text_value(url::form_urlencode(text(a, 0)));
}

// The value of the one field "v=<text>": decoding stops at the first "&".
NativeResult f_url_decode(const CallContext &, CallArgs a) {
  // The added name makes the whole text a value, so an "=" in it is kept: "a=b" is parsed as
  // "v=a=b" and comes back as "a=b".
  const auto pairs = url::parse_form_urlencoded("v=" + std::string(text(a, 0)));
  return text_value(pairs.empty() ? std::string() : pairs.front().second);
}

// An array becomes one pair per element under the same name, so {a: [1, 2], b: 3} gives
// a=1&a=2&b=3, and an empty array adds nothing. Only this one level is spread out; an element that
// is itself a list is written as its text.
NativeResult f_form_encode(const CallContext &, CallArgs a) {
  std::vector<url::FormPair> pairs;
  for (const auto &e : a[0]->as_map().entries()) {
    const Dynamic &v = read_through(e.value);
    if (v.is(Kind::array))
      for (const Dynamic &element : v.as_array())
        pairs.emplace_back(e.key.str(), script_value_to_text(element));
    else
      pairs.emplace_back(e.key.str(), script_value_to_text(v));
  }
  return text_value(url::serialize_form_urlencoded(pairs));
}

// A repeated name keeps its first place and collects its values into a list in order, as
// form_encode writes a list: nothing of the text is lost.
Dynamic form_map(std::string_view body) {
  body = trim_ascii(body);
  while (body.starts_with('?'))
    body.remove_prefix(1);
  ScriptMap m;
  for (auto &[name, value] : url::parse_form_urlencoded(body)) {
    // seen points into m, so m must not be changed by set() while it is in use; the branch that
    // calls set() is the one where seen is null.
    Dynamic *seen = m.find(name);
    if (!seen) {
      m.set(scrivel::ImmutableString(name), text_value(value));
    } else if (seen->is(Kind::array)) {
      // The loop itself stores texts, so an array here means the name has already come twice. For
      // "a=1&a=2&a=3" the entry goes from "1" to ["1", "2"] to ["1", "2", "3"].
      seen->as_array().push_back(text_value(value));
    } else {
      scrivel::Array both;
      // The first value is copied into the new list before *seen is overwritten below; the other
      // way round it would be lost.
      both.push_back(seen->clone());
      both.push_back(text_value(value));
      *seen = Dynamic::from_array(std::move(both));
    }
  }
  return Dynamic::from_map(std::move(m));
}

NativeResult f_form_decode(const CallContext &, CallArgs a) { return form_map(text(a, 0)); }

// The parts of a URL under the browser's names, plus Node's path and query; empty for a text
// that is no absolute URL.
Dynamic url_object(const auto &parsed) {
  // A text that does not parse gives an empty map and no error, so a script can tell it by the
  // missing href.
  ScriptMap m;
  if (!parsed)
    return Dynamic::from_map(std::move(m));
  const url::Url &u = *parsed;
  const std::string hostname = u.host_text();
  // Without a port in the parsed URL, port is empty and host equals hostname. With port 8080 both
  // host and origin end in ":8080".
  const std::string port = u.port ? std::to_string(*u.port) : std::string();
  const std::string host = port.empty() ? hostname : hostname + ":" + port;
  const std::string path = u.pathname();
  // The browser names keep their delimiters and Node's query does not: for a query x=1 and a
  // fragment t, search is "?x=1", query is "x=1" and hash is "#t".
  const std::pair<const char *, std::string> rows[] = {
      {"href", u.href()},
      {"origin", u.scheme + "://" + host},
      {"protocol", u.scheme + ":"},
      {"host", host},
      {"hostname", hostname},
      {"port", port},
      {"username", u.username},
      {"password", u.password},
      {"pathname", path},
      {"path", path},
      {"search", u.query ? "?" + *u.query : std::string()},
      {"query", u.query.value_or("")},
      {"hash", u.fragment ? "#" + *u.fragment : std::string()},
  };
  for (const auto &[k, v] : rows)
    m.set(k, text_value(v));
  return Dynamic::from_map(std::move(m));
}

NativeResult f_url_parts(const CallContext &, CallArgs a) {
  return url_object(url::parse_url(text(a, 0)));
}

// When the base does not parse, or the text cannot be resolved against it, the text is parsed
// alone. An absolute URL thus still gives its parts with an unusable base, while a relative one
// gives the empty map.
NativeResult f_url_parts_with_base(const CallContext &, CallArgs a) {
  if (auto base = url::parse_url(text(a, 1)))
    if (auto resolved = url::parse_url(text(a, 0), &*base))
      return url_object(resolved);
  return url_object(url::parse_url(text(a, 0)));
}

// Gives the first value whose decoded name matches exactly. An absent name is nullopt, apart from
// a present but empty value: with "a=" the search in f_url_param ends at that empty text and does
// not go on to the next body.
std::optional<std::string> form_field(std::string_view body, std::string_view name) {
  for (auto &[k, v] : url::parse_form_urlencoded(body))
    if (k == name)
      return std::move(v);
  return std::nullopt;
}

// The query first, then the fragment (an implicit grant's token comes after "#").
NativeResult f_url_param(const CallContext &, CallArgs a) {
  // The bodies are searched in the order they are pushed, so the parts of a parsed URL come before
  // those split by hand below.
  const std::string_view raw = text(a, 0), name = text(a, 1);
  std::vector<std::string> bodies;
  if (auto u = url::parse_url(raw)) {
    bodies.push_back(u->query.value_or(""));
    bodies.push_back(u->fragment.value_or(""));
  }
  // A text with no "?" is no URL with a query: it is not read as one.
  if (const std::size_t q = raw.find('?'); q != std::string_view::npos) {
    // Splitting by hand serves texts that are no absolute URL: "/cb?code=7#state=x" gives "code=7"
    // and "state=x". It also finds a query inside a fragment: "#/cb?code=7" read as a form has the
    // name "/cb?code", while this split yields "code=7".
    const std::string_view rest = raw.substr(q + 1);
    const std::size_t hash = rest.find('#');
    bodies.emplace_back(rest.substr(0, hash));
    bodies.emplace_back(hash == std::string_view::npos ? std::string_view()
                                                       : rest.substr(hash + 1));
  }
  for (const std::string &body : bodies)
    if (auto v = form_field(body, name))
      return text_value(*v);
  // A missing name and an empty value look the same to the script: both are the empty text.
  return text_value("");
}

NativeResult f_pkce_challenge(const CallContext &, CallArgs a) {
  // The raw digest bytes are encoded, not the hex text that f_digest returns. The 32 bytes of
  // SHA-256 give 43 characters without padding, the form of PKCE's S256 method.
  return text_value(base64_url_nopad(crypto::digest(HashAlgorithm::sha256, text(a, 0))));
}

// ----- header rows

const Dynamic *entry(const Dynamic &map, std::string_view key) {
  // A value that is no map and a map without the key both give a null pointer, so callers need one
  // test. The result points at the stored value, which must stay alive and unchanged while it is
  // used.
  const ScriptMap *m = map_of(map);
  const Dynamic *v = m ? m->find(key) : nullptr;
  return v ? &read_through(*v) : nullptr;
}

// headerRows when it is an array, else one {key, value} row per entry of a headers map.
Array header_rows_of(const Dynamic &object) {
  // A headerRows array decides even when it is empty: headers is then not looked at.
  if (const Dynamic *rows = entry(object, "headerRows"); rows && rows->is(Kind::array)) {
    Array out;
    // Callers get copies, so they may move rows out, as f_header_one does, and leave the script's
    // object as it was.
    for (const Dynamic &row : rows->as_array())
      out.push_back(row.clone());
    return out;
  }
  Array out;
  if (const Dynamic *headers = entry(object, "headers"); headers && map_of(*headers))
    for (const auto &e : map_of(*headers)->entries()) {
      // The value keeps its kind, so a header holding a list becomes one row with that list, not
      // several rows.
      ScriptMap row;
      row.set("key", Dynamic::from_string(e.key));
      row.set("value", read_through(e.value).clone());
      out.push_back(Dynamic::from_map(std::move(row)));
    }
  return out;
}

// A row that is no map or has no key counts as having the empty name, so searching for "" finds
// it.
std::string row_key_text(const Dynamic &row) {
  const ScriptMap *m = map_of(row);
  const Dynamic *key = m ? m->find("key") : nullptr;
  return key ? script_value_to_text(*key) : std::string();
}

NativeResult f_header_rows(const CallContext &, CallArgs a) {
  return Dynamic::from_array(header_rows_of(*a[0]));
}

NativeResult f_header_has(const CallContext &, CallArgs a) {
  for (const Dynamic &row : header_rows_of(*a[0]))
    if (iequals_ascii(row_key_text(row), text(a, 1)))
      return Dynamic::from_bool(true);
  return Dynamic::from_bool(false);
}

NativeResult f_header_one(const CallContext &, CallArgs a) {
  // The rows are this call's own copies, so the match can be moved out. The first match wins, and
  // no match gives unit.
  for (Dynamic &row : header_rows_of(*a[0]))
    if (iequals_ascii(row_key_text(row), text(a, 1)))
      return std::move(row);
  return Dynamic();
}

// The target may be a name or a row: a map with a key is matched by that key, and anything else by
// its text. The target's value plays no part, so {key: "A", value: "2"} finds the first row named
// "a", whatever it holds.
NativeResult f_header_index_of(const CallContext &, CallArgs a) {
  const Dynamic &target = read_through(*a[1]);
  const ScriptMap *m = map_of(target);
  const std::string name =
      m && m->find("key") ? row_key_text(target) : script_value_to_text(target);
  std::int64_t i = 0;
  for (const Dynamic &row : header_rows_of(*a[0])) {
    if (iequals_ascii(row_key_text(row), name))
      return Dynamic::from_int(i);
    // Rows that are no maps are counted too, so the index fits the array that header_rows returns.
    ++i;
  }
  return Dynamic::from_int(-1);
}

NativeResult f_header_to_string(const CallContext &, CallArgs a) {
  std::string out;
  // Rows that are no maps are left out, and a missing key or value is written as empty text. Each
  // line ends in a newline, the last one too.
  for (const Dynamic &row : header_rows_of(*a[0]))
    if (const ScriptMap *m = map_of(row)) {
      const Dynamic *k = m->find("key"), *v = m->find("value");
      out +=
          (k ? script_value_to_text(*k) : "") + ": " + (v ? script_value_to_text(*v) : "") + "\n";
    }
  return text_value(out);
}

// The callback sees every row (with its index) before anything is kept or returned.
enum class HeaderWalk { find, filter, each, map };
template <HeaderWalk W> NativeResult f_header_walk(const CallContext &ctx, CallArgs a) {
  // A value that is no map is walked as an object without rows. The empty map is static, so the
  // reference handed on does not dangle.
  static const ScriptMap no_rows;
  const ScriptMap *object = map_of(*a[0]);
  auto pairs = header_rows_filter(ctx, object ? *object : no_rows, a[1]->as_fn_ptr());
  if (!pairs)
    return std::unexpected(std::move(pairs.error()));
  if constexpr (W == HeaderWalk::each)
    return Dynamic();
  Array out;
  // For rows A and B with the results 0 and "x", map gives [0, "x"], filter gives [B] and find
  // gives B, as 0 is falsy in JavaScript.
  for (auto &[row, result] : *pairs) {
    if constexpr (W == HeaderWalk::map) {
      out.push_back(std::move(result));
    } else if (js_truthy_value(read_through(result))) {
      if constexpr (W == HeaderWalk::find)
        return std::move(row);
      out.push_back(std::move(row));
    }
  }
  if constexpr (W == HeaderWalk::find)
    return Dynamic();
  return Dynamic::from_array(std::move(out));
}

// Calls the function with the accumulator, a copy of the row and its index, and takes what it
// returns as the next accumulator. Without rows the start value comes back and the function is not
// called.
NativeResult f_header_reduce(const CallContext &ctx, CallArgs a) {
  Dynamic acc = read_through(*a[2]).clone();
  std::int64_t i = 0;
  for (const Dynamic &row : header_rows_of(*a[0])) {
    std::vector<Dynamic> args;
    // The accumulator is moved away here and refilled from the call's result, so nothing may read
    // it in between.
    args.push_back(std::move(acc));
    args.push_back(row.clone());
    args.push_back(Dynamic::from_int(i++));
    auto r = SELVOR_TRY(call_with_this(ctx, a[1]->as_fn_ptr(), nullptr, std::move(args)));
    acc = std::move(r);
  }
  return acc;
}

// The res object keeps its header names lower-cased.
NativeResult f_header(const CallContext &, CallArgs a) {
  // Only the name asked for is folded: "Content-Type" is looked up as "content-type", and the
  // map's keys are compared as they stand.
  const std::string name = ascii_lower(text(a, 1));
  if (const Dynamic *headers = entry(*a[0], "headers"); headers && map_of(*headers))
    if (const Dynamic *v = map_of(*headers)->find(name))
      return text_value(script_value_to_text(*v));
  return text_value("");
}

// The last row of that exact name wins, as a repeated header's last value does.
NativeResult f_response_header(const CallContext &, CallArgs a) {
  const std::string_view name = text(a, 1);
  // Once there is a headerRows array it alone answers: if no row matches, the result is unit and
  // headers is not tried.
  if (const Dynamic *rows = entry(*a[0], "headerRows"); rows && rows->is(Kind::array)) {
    const Array &list = rows->as_array();
    // The decrement sits in the test so that the unsigned index cannot wrap: a size of 2 visits 1
    // and then 0, and a size of 0 visits nothing.
    for (std::size_t i = list.size(); i-- > 0;) {
      // A row without a key has the empty name, as for the other header functions.
      const ScriptMap *m = map_of(list[i]);
      if (m && row_key_text(list[i]) == name) {
        // The value keeps its kind, unlike the text that f_header gives. A matching row without a
        // value ends the search with unit.
        const Dynamic *v = m->find("value");
        return v ? read_through(*v).clone() : Dynamic();
      }
    }
    return Dynamic();
  }
  if (const Dynamic *headers = entry(*a[0], "headers"); headers && map_of(*headers))
    if (const Dynamic *v = map_of(*headers)->find(name))
      return read_through(*v).clone();
  return Dynamic();
}

namespace T = scrivel::type_ids;
using native_flags::P;
using native_flags::V;
// The parameter types listed here are what lets the functions call as_string, as_map, as_int or
// as_fn_ptr without a check, so change a type and its function together. Functions that run a
// callback or draw random bytes carry V and the rest carry P; a new row should keep to that split.
const scrivel::NativeFnDesc helper_api_table[] = {
    {"header_rows", f_header_rows, P, 1, {T::map}, T::array},
    {"header_has", f_header_has, P, 2, {T::map, T::string}, T::boolean},
    {"header_one", f_header_one, P, 2, {T::map, T::string}},
    {"header_index_of", f_header_index_of, P, 2, {T::map, T::any}, T::integer},
    {"header_to_string", f_header_to_string, P, 1, {T::map}, T::string},
    {"header_find", f_header_walk<HeaderWalk::find>, V, 2, {T::map, T::fn_ptr}},
    {"header_filter", f_header_walk<HeaderWalk::filter>, V, 2, {T::map, T::fn_ptr}, T::array},
    {"header_each", f_header_walk<HeaderWalk::each>, V, 2, {T::map, T::fn_ptr}},
    {"header_map", f_header_walk<HeaderWalk::map>, V, 2, {T::map, T::fn_ptr}, T::array},
    {"header_reduce", f_header_reduce, V, 3, {T::map, T::fn_ptr, T::any}},
    {"header", f_header, P, 2, {T::map, T::string}, T::string},
    {"response_header", f_response_header, P, 2, {T::map, T::string}},
    {"url_encode", f_url_encode, P, 1, {T::string}, T::string},
    {"url_decode", f_url_decode, P, 1, {T::string}, T::string},
    {"form_encode", f_form_encode, P, 1, {T::map}, T::string},
    {"form_decode", f_form_decode, P, 1, {T::string}, T::map},
    {"url_parts", f_url_parts, P, 1, {T::string}, T::map},
    {"url_parts_with_base", f_url_parts_with_base, P, 2, {T::string, T::string}, T::map},
    {"url_param", f_url_param, P, 2, {T::string, T::string}, T::string},
    {"pkce_challenge", f_pkce_challenge, P, 1, {T::string}, T::string},
    {"random_string", f_random_string, V, 1, {T::integer}, T::string},
    {"nanoid_id", f_nanoid_id, V, 1, {T::any}, T::string},
    {"md5", f_digest<HashAlgorithm::md5>, P, 1, {T::string}, T::string},
    {"sha1", f_digest<HashAlgorithm::sha1>, P, 1, {T::string}, T::string},
    {"sha256", f_digest<HashAlgorithm::sha256>, P, 1, {T::string}, T::string},
    {"sha512", f_digest<HashAlgorithm::sha512>, P, 1, {T::string}, T::string},
    {"hmac_sha1", f_hmac<HashAlgorithm::sha1>, P, 2, {T::string, T::string}, T::string},
    {"hmac_sha256", f_hmac<HashAlgorithm::sha256>, P, 2, {T::string, T::string}, T::string},
    {"hmac_sha512", f_hmac<HashAlgorithm::sha512>, P, 2, {T::string, T::string}, T::string},
    {"hex_encode", f_hex_encode, P, 1, {T::string}, T::string},
    {"hex_decode", f_hex_decode, P, 1, {T::string}, T::string},
};

} // namespace

// The span only refers to the table, which lives as long as the program.
std::span<const scrivel::NativeFnDesc> helper_functions() { return helper_api_table; }

} // namespace selvor::script
