/*
 * Parses URL text into scheme, credentials, host, port, path segments, query and fragment, and
 * joins such parts into text again. parse_url tidies the input, then walks it byte by byte through
 * the states of the URL standard; a state may step `p` back so that the next one sees the same
 * byte again. Text gathers in `buffer` until a delimiter decides what it was. Credentials, path,
 * query and fragment are stored percent-encoded, so href and href_without_query only join them. A
 * relative reference takes its missing parts from `base`.
 */
#include "domain/url/url.h"

#include "base/try.h"
#include "domain/text/ascii.h"

#include "domain/url/percent_encoding.h"

#include <fmt/format.h>

namespace selvor::url {

namespace {

// Lies outside 0 to 255, the range char_at gives for input bytes, so no byte can pass for the end.
constexpr int eof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Takes "C|" as well as "C:"; the path state turns the first into the second when it stores a file
// URL's first segment.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2)))
    return false;
  if (s.size() == 2)
    return true;
  // The drive has to be a whole segment: "C:/x" counts, "C:x" does not.
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The escaped spellings count because the path state keeps a typed "%2e" as it is.
bool is_single_dot(std::string_view s) { return s == "." || iequals_ascii(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals_ascii(s, ".%2e") || iequals_ascii(s, "%2e.") ||
         iequals_ascii(s, "%2e%2e");
}

void shorten_path(Url &url) {
  // A file path that is only a drive keeps it, so ".." does not climb above "C:". An empty path
  // stays empty.
  if (url.scheme == "file" && url.path.size() == 1 &&
      is_normalized_windows_drive_letter(url.path[0])) {
    return;
  }
  if (!url.path.empty())
    url.path.pop_back();
}

// Leading and trailing C0 controls and spaces go, and so does every tab and newline.
std::string preprocess(std::string_view input) {
  std::size_t b = 0, e = input.size();
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
  // trimmed like controls.
  while (b < e && static_cast<unsigned char>(input[b]) <= 0x20)
    ++b;
  while (e > b && static_cast<unsigned char>(input[e - 1]) <= 0x20)
    --e;
  std::string out;
  out.reserve(e - b);
  for (std::size_t i = b; i < e; ++i) {
    const char c = input[i];
    if (c != '\t' && c != '\n' && c != '\r')
      out += c;
  }
  return utf8_lossy(out);
}

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

} // namespace

// A special scheme makes "\" count as "/", selects the larger query encode set and, except for
// file, rules out an empty host.
bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// The file scheme has no default, and nullopt compares unequal to every port.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  if (scheme == "ftp")
    return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::host_text() const { return host ? host->text : std::string(); }

std::string Url::host_and_port() const {
  std::string out = host_text();
  if (port)
    out += fmt::format(":{}", *port);
  return out;
}

bool Url::host_is_ip() const {
  return host && (host->kind == HostKind::ipv4 || host->kind == HostKind::ipv6);
}

std::string Url::pathname() const {
  // An opaque path is one string with no slash added: "mailto:a@b" gives "a@b". Otherwise each
  // segment brings its own slash, so the segments "a" and "" give "/a/".
  if (opaque_path)
    return path.empty() ? std::string() : path.front();
  std::string out;
  for (const auto &segment : path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href_without_query() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    // An empty password loses its ":", so "u:@h" is written "u@h".
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty())
        out += ":" + password;
      out += '@';
    }
    out += host_and_port();
  } else if (!opaque_path && path.size() > 1 && path[0].empty()) {
    out += "/.";
  }
  out += pathname();
  return out;
}

std::string Url::href() const {
  std::string out = href_without_query();
  // A query that is set but empty still writes its "?", unlike one that is unset; the fragment
  // works the same way.
  if (query)
    out += "?" + *query;
  if (fragment)
    out += "#" + *fragment;
  return out;
}

std::expected<Url, Error> parse_url(std::string_view raw, const Url *base) {
  // Positions below refer to this tidied copy, not to `raw`.
  const std::string input = preprocess(raw);
  Url url;
  State state = State::scheme_start;
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  const std::size_t n = input.size();
  const auto char_at = [&](std::size_t i) -> int {
    return i < n ? static_cast<unsigned char>(input[i]) : eof;
  };
  const auto remaining_starts_with = [&](std::size_t p, char c) { return char_at(p + 1) == c; };

  // `p` runs one past the end to feed the EOF code point; the "- 1" steps below wrap
  // and are undone by the loop's increment.
  for (std::size_t p = 0;; ++p) {
    const int c = char_at(p);
    switch (state) {
    case State::scheme_start:
      if (is_alpha(c)) {
        buffer += ascii_lower(static_cast<char>(c));
        state = State::scheme;
      } else {
        state = State::no_scheme;
        --p;
      }
      break;

    case State::scheme:
      if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
        buffer += ascii_lower(static_cast<char>(c));
      } else if (c == ':') {
        url.scheme = buffer;
        buffer.clear();
        if (url.scheme == "file") {
          state = State::file;
        } else if (url.is_special() && base != nullptr && base->scheme == url.scheme) {
          state = State::special_relative_or_authority;
        } else if (url.is_special()) {
          state = State::special_authority_slashes;
        } else if (remaining_starts_with(p, '/')) {
          // The slash is skipped here, so the next state sees the byte after it and needs only one
          // more "/" to expect a host.
          state = State::path_or_authority;
          ++p;
        } else {
          url.opaque_path = true;
          // The opaque_path state appends to path[0], so that one string has to exist first.
          url.path.assign(1, std::string());
          state = State::opaque_path;
        }
      } else {
        buffer.clear();
        state = State::no_scheme;
        // There was no scheme after all. The loop's increment turns this into 0, and the text is
        // read again from its start, as for "a/b".
        p = static_cast<std::size_t>(-1);
      }
      break;

    case State::no_scheme:
      // An opaque base has no segments to resolve against, so only a fragment may be added to it.
      if (base == nullptr || (base->opaque_path && c != '#')) {
        return std::unexpected("relative URL without a base");
      }
      if (base->opaque_path && c == '#') {
        url.scheme = base->scheme;
        url.path = base->path;
        url.opaque_path = true;
        url.query = base->query;
        url.fragment = std::string();
        state = State::fragment;
      } else if (base->scheme != "file") {
        state = State::relative;
        --p;
      } else {
        state = State::file;
        --p;
      }
      break;

    case State::special_relative_or_authority:
      if (c == '/' && remaining_starts_with(p, '/')) {
        state = State::special_authority_ignore_slashes;
        ++p;
      } else {
        state = State::relative;
        --p;
      }
      break;

    case State::path_or_authority:
      if (c == '/') {
        state = State::authority;
      } else {
        state = State::path;
        --p;
      }
      break;

    case State::relative:
      // `base` is not null here: no_scheme rejects a null one, and special_relative_or_authority
      // is entered only when there is one.
      url.scheme = base->scheme;
      if (c == '/' || (url.is_special() && c == '\\')) {
        state = State::relative_slash;
      } else {
        url.username = base->username;
        url.password = base->password;
        url.host = base->host;
        url.port = base->port;
        url.path = base->path;
        url.query = base->query;
        // At the end of the input none of these cases applies: an empty reference gives the base
        // with its query but without its fragment.
        if (c == '?') {
          url.query = std::string();
          state = State::query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::fragment;
        } else if (c != eof) {
          url.query.reset();
          // The last segment of the base gives way: "z" against "/x/y" becomes "/x/z".
          shorten_path(url);
          state = State::path;
          --p;
        }
      }
      break;

    case State::relative_slash:
      if (url.is_special() && (c == '/' || c == '\\')) {
        state = State::special_authority_ignore_slashes;
      } else if (c == '/') {
        state = State::authority;
      } else {
        url.username = base->username;
        url.password = base->password;
        url.host = base->host;
        url.port = base->port;
        state = State::path;
        --p;
      }
      break;

    case State::special_authority_slashes:
      state = State::special_authority_ignore_slashes;
      if (c == '/' && remaining_starts_with(p, '/')) {
        ++p;
      } else {
        --p;
      }
      break;

    case State::special_authority_ignore_slashes:
      if (c != '/' && c != '\\') {
        state = State::authority;
        --p;
      }
      break;

    case State::authority:
      if (c == '@') {
        // Only the last "@" ends the credentials, so an earlier one becomes part of them: "a@b@h"
        // gives the user name "a%40b" and the host h.
        if (at_sign_seen)
          buffer.insert(0, "%40");
        at_sign_seen = true;
        for (const char b : buffer) {
          // The first ":" divides name from password. The flag outlives this loop, so a ":" after
          // a further "@" still belongs to the password.
          if (b == ':' && !password_token_seen) {
            password_token_seen = true;
            continue;
          }
          percent_encode_append(password_token_seen ? url.password : url.username,
                                std::string_view(&b, 1), EncodeSet::userinfo);
        }
        buffer.clear();
      } else if (c == eof || c == '/' || c == '?' || c == '#' || (url.is_special() && c == '\\')) {
        if (at_sign_seen && buffer.empty())
          return std::unexpected("invalid host");
        // What followed the last "@" is host and port, so `p` returns to its first byte. For
        // "h:1/" the buffer holds 3 bytes: at the "/" `p` goes back 4, and the loop adds 1.
        p -= buffer.size() + 1;
        buffer.clear();
        state = State::host;
      } else {
        buffer += static_cast<char>(c);
      }
      break;

    case State::host:
      // Inside brackets ":" is part of an IPv6 address: in "[::1]:8080" only the last one starts
      // the port.
      if (c == ':' && !inside_brackets) {
        if (buffer.empty())
          return std::unexpected("empty host");
        url.host = SELVOR_TRY(parse_host(buffer, url.is_special()));
        buffer.clear();
        state = State::port;
      } else if (c == eof || c == '/' || c == '?' || c == '#' || (url.is_special() && c == '\\')) {
        // The delimiter is left for path_start, which has to tell "/", "?" and "#" apart.
        --p;
        if (url.is_special() && buffer.empty())
          return std::unexpected("empty host");
        url.host = SELVOR_TRY(parse_host(buffer, url.is_special()));
        buffer.clear();
        state = State::path_start;
      } else {
        if (c == '[')
          inside_brackets = true;
        if (c == ']')
          inside_brackets = false;
        buffer += static_cast<char>(c);
      }
      break;

    case State::port:
      if (is_digit(c)) {
        buffer += static_cast<char>(c);
      } else if (c == eof || c == '/' || c == '?' || c == '#' || (url.is_special() && c == '\\')) {
        if (!buffer.empty()) {
          unsigned long value = 0;
          for (const char d : buffer) {
            value = value * 10 + static_cast<unsigned long>(d - '0');
            // Checked after each digit, so `value` stays below 655360 and cannot overflow however
            // many digits there are.
            if (value > 65535)
              return std::unexpected("invalid port number");
          }
          const auto port = static_cast<std::uint16_t>(value);
          if (default_port(url.scheme) == port) {
            url.port.reset();
          } else {
            url.port = port;
          }
          buffer.clear();
        }
        state = State::path_start;
        --p;
      } else {
        return std::unexpected("invalid port number");
      }
      break;

    case State::file:
      url.scheme = "file";
      url.host = Host{HostKind::empty, ""};
      if (c == '/' || c == '\\') {
        state = State::file_slash;
      } else if (base != nullptr && base->scheme == "file") {
        url.host = base->host;
        url.path = base->path;
        url.query = base->query;
        if (c == '?') {
          url.query = std::string();
          state = State::query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::fragment;
        } else if (c != eof) {
          url.query.reset();
          // A drive letter discards the whole path of the base, other text only its last segment.
          if (!starts_with_windows_drive_letter(std::string_view(input).substr(p))) {
            shorten_path(url);
          } else {
            url.path.clear();
          }
          state = State::path;
          --p;
        }
      } else {
        state = State::path;
        --p;
      }
      break;

    case State::file_slash:
      if (c == '/' || c == '\\') {
        state = State::file_host;
      } else {
        if (base != nullptr && base->scheme == "file") {
          url.host = base->host;
          if (!starts_with_windows_drive_letter(std::string_view(input).substr(p)) &&
              !base->path.empty() && is_normalized_windows_drive_letter(base->path[0])) {
            url.path.push_back(base->path[0]);
          }
        }
        state = State::path;
        --p;
      }
      break;

    case State::file_host:
      if (c == eof || c == '/' || c == '\\' || c == '?' || c == '#') {
        --p;
        if (is_windows_drive_letter(buffer)) {
          state = State::path;
        } else if (buffer.empty()) {
          url.host = Host{HostKind::empty, ""};
          state = State::path_start;
        } else {
          auto host = SELVOR_TRY(parse_host(buffer, true));
          if (host.text == "localhost")
            host = Host{HostKind::empty, ""};
          url.host = std::move(host);
          buffer.clear();
          state = State::path_start;
        }
      } else {
        buffer += static_cast<char>(c);
      }
      break;

    case State::path_start:
      if (url.is_special()) {
        state = State::path;
        if (c != '/' && c != '\\')
          --p;
      } else if (c == '?') {
        url.query = std::string();
        state = State::query;
      } else if (c == '#') {
        url.fragment = std::string();
        state = State::fragment;
      } else if (c != eof) {
        state = State::path;
        if (c != '/')
          --p;
      }
      break;

    case State::path:
      if (c == eof || c == '/' || (url.is_special() && c == '\\') || c == '?' || c == '#') {
        const bool slash = c == '/' || (url.is_special() && c == '\\');
        // Dot segments are resolved as they end: "/a/../b" gives "/b". When no slash follows, an
        // empty segment is added so that the path still ends in one: "/a/.." gives "/" and "/a/."
        // gives "/a/".
        if (is_double_dot(buffer)) {
          shorten_path(url);
          if (!slash)
            url.path.emplace_back();
        } else if (is_single_dot(buffer) && !slash) {
          url.path.emplace_back();
        } else if (!is_single_dot(buffer)) {
          if (url.scheme == "file" && url.path.empty() && is_windows_drive_letter(buffer)) {
            buffer[1] = ':';
          }
          url.path.push_back(buffer);
        }
        buffer.clear();
        if (c == '?') {
          url.query = std::string();
          state = State::query;
        } else if (c == '#') {
          url.fragment = std::string();
          state = State::fragment;
        }
      } else {
        const char b = static_cast<char>(c);
        percent_encode_append(buffer, std::string_view(&b, 1), EncodeSet::path);
      }
      break;

    case State::opaque_path:
      if (c == '?') {
        url.query = std::string();
        state = State::query;
      } else if (c == '#') {
        url.fragment = std::string();
        state = State::fragment;
      } else if (c != eof) {
        const char b = static_cast<char>(c);
        percent_encode_append(url.path[0], std::string_view(&b, 1), EncodeSet::c0_control);
      }
      break;

    case State::query:
      if (c == eof || c == '#') {
        // The query is encoded in one go when it ends. `url.query` holds a value here because each
        // switch to this state sets it to an empty string first; the fragment state depends on the
        // same rule.
        percent_encode_append(*url.query, buffer,
                              url.is_special() ? EncodeSet::special_query : EncodeSet::query);
        buffer.clear();
        if (c == '#') {
          url.fragment = std::string();
          state = State::fragment;
        }
      } else {
        buffer += static_cast<char>(c);
      }
      break;

    case State::fragment:
      if (c != eof) {
        const char b = static_cast<char>(c);
        percent_encode_append(*url.fragment, std::string_view(&b, 1), EncodeSet::fragment);
      }
      break;
    }
    // A wrapped `p` is the largest size_t and would look like a position past the end, so it is
    // ruled out first. A state that stepped back at the end leaves `p` below n, and the next state
    // still gets to see the end.
    if (p != static_cast<std::size_t>(-1) && p >= n)
      break;
  }
  return url;
}

} // namespace selvor::url
