// Node's legacy url.parse / format / resolve and the querystring module.
#include "script/node/node_modules.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/url.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>

namespace selvor::script::node {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::ImmutableString;
using scrivel::Kind;
using scrivel::ScriptMap;

namespace {

// The names keep their trailing colon because parse_legacy_url and format_legacy_url both hold a
// protocol in the form "http:"; an entry written without it would match nothing.
constexpr std::array<std::string_view, 7> slashed_schemes = {
    "http:", "https:", "ftp:", "gopher:", "file:", "ws:", "wss:"};

// Compares a lower-cased copy, so "HTTP:" is found but "http" is not. The caller must have put the
// colon on first, as format_legacy_url does.
bool slashed_scheme(std::string_view protocol) {
  const std::string p = ascii_lower(protocol);
  for (std::string_view s : slashed_schemes)
    if (p == s)
      return true;
  return false;
}

// Tells whether a white space character starts at byte i, and puts its length in bytes into len,
// which is 1 when the answer is no. i must lie inside s. A sequence cut off by the end of s
// compares unequal, since substr stops there.
bool is_unicode_space(std::string_view s, std::size_t i, std::size_t &len) {
  const auto b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b == ' ' || (b >= 0x09 && b <= 0x0d))
    return true;
  // The White_Space characters beyond ASCII, as UTF-8.
  static constexpr std::string_view wide[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001",
                                              "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                              "\u2007", "\u2008", "\u2009", "\u200a", "\u2028",
                                              "\u2029", "\u202f", "\u205f", "\u3000"};
  for (std::string_view w : wide)
    if (s.substr(i, w.size()) == w) {
      len = w.size();
      return true;
    }
  return false;
}

// The front is read character by character. The back cannot be, as the last byte does not tell
// where its character began, so starts 1, 2 and 3 bytes before the end are tried.
std::string_view trim_unicode(std::string_view s) {
  std::size_t len = 0;
  while (!s.empty() && is_unicode_space(s, 0, len))
    s.remove_prefix(len);
  bool trimmed = true;
  while (!s.empty() && trimmed) {
    trimmed = false;
    // Three bytes is the longest form in the list above. The match must reach exactly to the end:
    // for "a" followed by U+00A0 (61 C2 A0), n = 1 finds nothing at A0, then n = 2 finds a
    // character of length 2 and removes it.
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
      if (is_unicode_space(s, s.size() - n, len) && len == n) {
        s.remove_suffix(n);
        trimmed = true;
        break;
      }
  }
  return s;
}

bool undefined_value(const Dynamic &v) { return read_through(v).is_unit(); }

// A field of an object to format "counts" when present, defined and of non-empty text.
std::optional<std::string> counted(const ScriptMap &m, std::string_view key) {
  const Dynamic *v = m.find(key);
  if (!v || undefined_value(*v))
    return std::nullopt;
  std::string text = script_value_to_text(read_through(*v));
  if (text.empty())
    return std::nullopt;
  return text;
}

// Gives text for booleans, numbers and strings and an empty string for other kinds, so a key whose
// value is undefined or a nested map is still written, as "key=".
std::string encoded_value(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_bool() || v.is_int() || v.is_float() || string_of(v))
    return encode_uri_component(script_value_to_text(v));
  return "";
}

// The search goes on behind the inserted text, so a replacement is not scanned again. The searched
// text must not be empty: find would match it at each position and the loop would not end.
std::string replace_all(std::string text, std::string_view what, std::string_view with) {
  std::size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
  return text;
}

// An absent component becomes the unit value, which counted reads as missing. That is what lets a
// parsed map go straight back into format_legacy_url.
Dynamic text_or_unit(const std::optional<std::string> &t) {
  return t ? Dynamic::from_text(*t) : Dynamic();
}

// Node takes an empty separator or equals text as the default.
std::string separator_text(const Dynamic &v, std::string_view fallback) {
  std::string text = undefined_value(v) ? std::string() : script_value_to_text(read_through(v));
  return text.empty() ? std::string(fallback) : text;
}

} // namespace

std::string encode_uri_component(std::string_view text) {
  return url::percent_encode(text, url::EncodeSet::uri_component);
}

// The escapes are turned into bytes first and the UTF-8 is checked afterwards, because one
// character can span several escapes: "%C3%A9" is a single "é".
std::string percent_decode_lossy(std::string_view text) {
  return url::utf8_lossy(url::percent_decode(text));
}

// Builds a map from key to text, or to an array of texts when a key comes more than once:
// "a=1&b&a=2" gives a as ["1", "2"] and b as "".
Dynamic parse_query_string(std::string_view text, std::string_view separator,
                           std::string_view equals) {
  ScriptMap out;
  // Node reads an empty separator or equals text as the default one.
  if (separator.empty())
    separator = "&";
  if (equals.empty())
    equals = "=";
  if (text.empty())
    return Dynamic::from_map(std::move(out));
  std::size_t at = 0;
  // After a trailing separator the position equals the size; substr accepts that and yields an
  // empty piece. One step further it would throw, so the condition has to hold before each round.
  while (at <= text.size()) {
    std::size_t end = text.find(separator, at);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view piece = text.substr(at, end - at);
    // The position moves on before the empty piece is skipped; otherwise the "&&" in "a&&b" would
    // keep the loop in place.
    at = end + separator.size();
    if (piece.empty())
      continue;
    std::size_t eq = piece.find(equals);
    // The first equals text splits the piece, so "a=b=c" has the key "a" and the value "b=c".
    // Without one, eq is npos and the whole piece becomes the key.
    std::string key(piece.substr(0, eq));
    std::string value(eq == std::string_view::npos ? "" : piece.substr(eq + equals.size()));
    // Plus signs become spaces before the escapes are decoded, so an escaped plus survives:
    // "a+b%2Bc" reads as "a b+c". In the other order it would turn into a space as well.
    std::replace(key.begin(), key.end(), '+', ' ');
    std::replace(value.begin(), value.end(), '+', ' ');
    key = percent_decode_lossy(key);
    Dynamic v = Dynamic::from_text(percent_decode_lossy(value));
    // The lookup uses the decoded key, so "a=1&%61=2" collects both values under "a".
    if (Dynamic *seen = out.find(key)) {
      // Values go in as text, so an array found here was made by an earlier repeat of the same key
      // and can simply be extended.
      if (seen->is(Kind::array)) {
        seen->as_array().push_back(std::move(v));
      } else {
        Array both;
        both.push_back(std::move(*seen));
        both.push_back(std::move(v));
        *seen = Dynamic::from_array(std::move(both));
      }
    } else {
      out.set(ImmutableString(key), std::move(v));
    }
    if (end == text.size())
      break;
  }
  return Dynamic::from_map(std::move(out));
}

// An array repeats its key once per item and an empty array writes nothing: a = [1, 2] with b = "x
// y" gives "a=1&a=2&b=x%20y". The separator and equals texts are written as given; replacing empty
// ones by the defaults is the caller's part.
std::string stringify_query_string(const ScriptMap &entries, std::string_view separator,
                                   std::string_view equals) {
  std::vector<std::string> pieces;
  for (const auto &e : entries.entries()) {
    const std::string key = encode_uri_component(e.key.view());
    const Dynamic &v = read_through(e.value);
    if (v.is(Kind::array)) {
      for (const Dynamic &item : v.as_array())
        pieces.push_back(key + std::string(equals) +
                         (read_through(item).is(Kind::array) ? "" : encoded_value(item)));
    } else {
      pieces.push_back(key + std::string(equals) + encoded_value(v));
    }
  }
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    out += (i ? std::string(separator) : "") + pieces[i];
  return out;
}

// Node 20's url.format, which translated scripts were written against: "//" follows `slashes`
// even without a host, and no "/" is put before the pathname of a host without "//".
std::string format_legacy_url(const ScriptMap &m) {
  std::string auth;
  // The colon between user and password is put back after encoding, while an "@" inside the
  // password stays encoded so that it cannot be taken for the end of the user part: "user:p@ss"
  // becomes "user:p%40ss@". The result is used only when a host follows.
  if (auto a = counted(m, "auth"))
    auth = replace_all(encode_uri_component(*a), "%3A", ":") + "@";
  std::string protocol = counted(m, "protocol").value_or("");
  // With the colon added here, "http" and "http:" format alike and slashed_scheme gets the form it
  // compares.
  if (!protocol.empty() && !protocol.ends_with(':'))
    protocol += ':';
  std::string pathname = counted(m, "pathname").value_or("");
  std::string hash = counted(m, "hash").value_or("");
  std::optional<std::string> host;
  // A non-empty host wins and hides hostname and port: host "a:1" with hostname "b" and port 2
  // gives "a:1". An empty host does not count and falls through to hostname.
  if (auto h = counted(m, "host")) {
    host = auth + *h;
  } else if (auto hn = counted(m, "hostname")) {
    host = auth + *hn;
    if (auto port = counted(m, "port"))
      *host += ":" + *port;
  }
  std::string query_text;
  // A query is written from a map. Query text, as parse_legacy_url stores it without parse_query,
  // is passed over here because search already carries it.
  if (const Dynamic *q = m.find("query"); q && read_through(*q).is(Kind::map) && !is_js_null(*q))
    query_text = stringify_query_string(read_through(*q).as_map(), "&", "=");
  std::string search;
  if (auto s = counted(m, "search"))
    search = *s;
  else if (!query_text.empty())
    search = "?" + query_text;
  const Dynamic *slashes = m.find("slashes");
  // The slashes field counts when it is a real boolean; a number or text in it is ignored and the
  // scheme decides alone.
  const bool slashed =
      (slashes && read_through(*slashes).is_bool() && read_through(*slashes).as_bool()) ||
      slashed_scheme(protocol);
  std::string host_part = host.value_or("");
  const bool slashes_flag =
      slashes && read_through(*slashes).is_bool() && read_through(*slashes).as_bool();
  if (slashed && (slashes_flag || host)) {
    if (!pathname.empty() && pathname.front() != '/')
      pathname = "/" + pathname;
    host_part = "//" + host_part;
  } else if (slashed && protocol.starts_with("file")) {
    host_part = "//";
  }
  if (!hash.empty() && hash.front() != '#')
    hash = "#" + hash;
  if (!search.empty() && search.front() != '?')
    search = "?" + search;
  // A raw "?" or "#" in the pathname would open the search or the hash when the result is parsed
  // again, so "/a?b#c" is written "/a%3Fb%23c". In the search only "#" has that effect.
  pathname = replace_all(replace_all(pathname, "?", "%3F"), "#", "%23");
  search = replace_all(search, "#", "%23");
  return protocol + host_part + pathname + search + hash;
}

// Node 20's url.parse, which translated scripts were written against, also where a simpler
// reading would differ: a protocol may begin with a digit, a scheme outside the slashed set
// reads a host ("mailto:x" has host x), "http://" gets no "/" path, and the query text drops
// only the first "?". tests/fixtures/script/node_modules holds node's own answers.
Dynamic parse_legacy_url(std::string_view input, bool parse_query) {
  std::string_view rest = trim_unicode(input);
  std::optional<std::string> hash, search, protocol, auth, host, port, hostname, pathname;
  std::optional<bool> slashes;
  // The hash is cut off before the query is looked for, so a "?" behind "#" belongs to the hash:
  // "/a#b?c" has the hash "#b?c" and no search.
  if (const std::size_t h = rest.find('#'); h != std::string_view::npos) {
    hash = std::string(rest.substr(h));
    rest = rest.substr(0, h);
  }
  if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
    search = std::string(rest.substr(q));
    rest = rest.substr(0, q);
  }
  // Node's protocol pattern: letters, digits, "+", "-" and "." before the first colon.
  if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos && colon > 0) {
    bool ok = true;
    for (std::size_t i = 0; ok && i < colon; ++i) {
      const char c = rest[i];
      ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
    }
    if (ok) {
      protocol = ascii_lower(rest.substr(0, colon + 1));
      rest = rest.substr(colon + 1);
    }
  }
  // Everything behind "javascript:" stays pathname, even when it begins with "//".
  const bool hostless = protocol && (*protocol == "javascript:");
  // Without a protocol, "//" opens an authority only when it holds user information.
  bool slashed_start = rest.starts_with("//");
  // "//host/p" is left whole as a pathname, but "//u@h/p" gives auth "u", host "h" and pathname
  // "/p". "//@h" and "//u@/p" lack a user or a host beside the "@" and stay pathnames.
  if (slashed_start && !protocol) {
    const std::string_view after = rest.substr(2);
    const std::size_t at = after.find('@');
    const std::size_t stop = after.find('/');
    slashed_start = at != std::string_view::npos && at > 0 &&
                    (stop == std::string_view::npos || at < stop) && at + 1 < after.size() &&
                    after[at + 1] != '/' && after[at + 1] != '@';
  }
  if (slashed_start && !hostless) {
    slashes = true;
    rest = rest.substr(2);
  }
  // A slashed scheme needs its "//" before a host is read: "http:x" has no host and the pathname
  // "x".
  const bool parse_host = !hostless && (slashes || (protocol && !slashed_scheme(*protocol)));
  if (parse_host) {
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // The last "@" ends the user part, so in "u:p@q@h" the auth is "u:p@q" and the host "h".
    // format_legacy_url later encodes the inner "@".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      auth = percent_decode_lossy(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    const std::string h = ascii_lower(authority);
    const std::size_t colon = h.rfind(':');
    // The part behind the last colon is a port when it is digits or empty. "h:80" gives port "80",
    // "h:" gives no port and loses its colon, and "h:8a" or "[::1]" stays a hostname as a whole.
    if (colon != std::string::npos &&
        h.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
      hostname = h.substr(0, colon);
      if (colon + 1 < h.size())
        port = h.substr(colon + 1);
    } else {
      hostname = h;
    }
    host = port ? *hostname + ":" + *port : *hostname;
    if (slash != std::string_view::npos)
      pathname = std::string(rest.substr(slash));
  } else if (!rest.empty()) {
    pathname = std::string(rest);
  }
  if (protocol && slashed_scheme(*protocol) && host && !host->empty() && !pathname)
    pathname = "/";
  std::optional<std::string> path;
  if (pathname || search)
    path = pathname.value_or("") + search.value_or("");
  // search begins with "?" whenever it is set, so dropping one character is valid even when
  // nothing follows it.
  std::string query_text = search ? search->substr(1) : "";
  ScriptMap m;
  m.set("protocol", text_or_unit(protocol));
  m.set("slashes", slashes ? Dynamic::from_bool(true) : Dynamic());
  m.set("auth", text_or_unit(auth));
  m.set("host", text_or_unit(host));
  m.set("port", text_or_unit(port));
  m.set("hostname", text_or_unit(hostname));
  m.set("hash", text_or_unit(hash));
  m.set("search", text_or_unit(search));
  // With parse_query the field is a map even when there is no search; without it, a missing search
  // leaves the query undefined.
  if (parse_query)
    m.set("query", parse_query_string(query_text, "&", "="));
  else
    m.set("query", search ? Dynamic::from_text(query_text) : Dynamic());
  m.set("pathname", text_or_unit(pathname));
  m.set("path", text_or_unit(path));
  // href is built from the fields set above, so it must come last. It shows their normalized form,
  // with scheme and host in lower case and the user part encoded anew.
  const std::string href = format_legacy_url(m);
  m.set("href", Dynamic::from_text(href));
  return Dynamic::from_map(std::move(m));
}

// Works through url::parse_url, not the legacy reader above. When the base or the reference cannot
// be parsed, the reference comes back unchanged.
std::string resolve_legacy_url(std::string_view base, std::string_view reference) {
  auto b = url::parse_url(base);
  if (!b)
    return std::string(reference);
  auto r = url::parse_url(reference, &*b);
  return r ? r->href() : std::string(reference);
}

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::NativeResult;

NativeResult f_parse(const CallContext &, CallArgs a) {
  return parse_legacy_url(a[0]->as_string().view(), js_truthy_value(read_through(*a[1])));
}

NativeResult f_format(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (v.is(Kind::map) && !is_js_null(v))
    return Dynamic::from_text(format_legacy_url(v.as_map()));
  Dynamic parsed = parse_legacy_url(script_value_to_text(v), false);
  return Dynamic::from_text(format_legacy_url(parsed.as_map()));
}

NativeResult f_resolve(const CallContext &, CallArgs a) {
  return Dynamic::from_text(resolve_legacy_url(a[0]->as_string().view(), a[1]->as_string().view()));
}

NativeResult f_qs_parse(const CallContext &, CallArgs a) {
  return parse_query_string(a[0]->as_string().view(), separator_text(*a[1], "&"),
                            separator_text(*a[2], "="));
}

NativeResult f_qs_stringify(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (!v.is(Kind::map) || is_js_null(v))
    return Dynamic::from_text("");
  return Dynamic::from_text(
      stringify_query_string(v.as_map(), separator_text(*a[1], "&"), separator_text(*a[2], "=")));
}

NativeResult f_qs_escape(const CallContext &, CallArgs a) {
  return Dynamic::from_text(encode_uri_component(script_value_to_text(read_through(*a[0]))));
}

// As Node's querystring.unescape: "%+f" is kept as written, not read as the byte 15.
NativeResult f_qs_unescape(const CallContext &, CallArgs a) {
  return Dynamic::from_text(percent_decode_lossy(a[0]->as_string().view()));
}

namespace T = scrivel::type_ids;
using native_flags::P;
// The functions call as_string on the parameters listed as T::string without testing them first,
// so a type changed here must be matched there. Separator and equals are T::any because undefined
// is a valid value that separator_text replaces.
const scrivel::NativeFnDesc node_url_table[] = {
    {"url_legacy_parse", f_parse, P, 2, {T::string, T::boolean}, T::map},
    {"url_legacy_format", f_format, P, 1, {T::any}, T::string},
    {"url_legacy_resolve", f_resolve, P, 2, {T::string, T::string}, T::string},
    {"qs_parse", f_qs_parse, P, 3, {T::string, T::any, T::any}, T::map},
    {"qs_stringify", f_qs_stringify, P, 3, {T::any, T::any, T::any}, T::string},
    {"qs_escape", f_qs_escape, P, 1, {T::any}, T::string},
    {"qs_unescape", f_qs_unescape, P, 1, {T::string}, T::string},
};

} // namespace

std::span<const scrivel::NativeFnDesc> node_url_functions() { return node_url_table; }

} // namespace selvor::script::node
