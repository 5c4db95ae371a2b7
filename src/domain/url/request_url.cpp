/*
 * Converts between a request's URL text and its rows of query and path parameters. Reading goes
 * through query_params_from_url, which splits a URL into a base and decoded rows; writing takes
 * that base and appends the enabled rows. A send builds the query first and then fills the ":name"
 * path segments, while an edit of the rows goes through url_after_query_rows_edit, which reuses
 * the written text where it can. Enabled rows are passed as pointers into the caller's vector,
 * which must stay unchanged while they are in use.
 */
#include "domain/url/request_url.h"

#include "domain/text/blank.h"
#include "domain/url/form_urlencoded.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/url.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <utility>

namespace selvor {

namespace {

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// The name of a ":name" segment, or empty when the segment is ordinary text.
std::string_view path_param_name(std::string_view segment) {
  // A lone ":" has no name, and one byte outside the name set makes the whole segment plain text:
  // ":id" gives "id", ":id.json" gives nothing.
  if (segment.size() < 2 || segment[0] != ':')
    return {};
  for (const char c : segment.substr(1)) {
    if (!is_name_byte(c))
      return {};
  }
  return segment.substr(1);
}

// Empty pieces are kept, so joining the result with "/" gives the text back: "/a/" splits into "",
// "a" and "". The pieces are views and live no longer than the text behind `path`.
std::vector<std::string_view> split_slashes(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // The extra step at i == size closes the last piece, which no slash ends.
    if (i == path.size() || path[i] == '/') {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// A path-parameter value as one segment: the path set plus both slashes encoded, so that a
// value never adds segments or starts a query; existing percent escapes are kept.
std::string encode_segment(std::string_view value) {
  std::string out;
  for (const char c : value) {
    // The path set leaves both slashes alone, so they are written by hand: "a/b" becomes "a%2Fb".
    if (c == '/' || c == '\\') {
      out += c == '/' ? "%2F" : "%5C";
    } else {
      url::percent_encode_append(out, std::string_view(&c, 1), url::EncodeSet::path);
    }
  }
  return out;
}

} // namespace

std::vector<KeyValue> query_pairs_to_rows(std::string_view query) {
  std::vector<KeyValue> rows;
  for (auto &[key, value] : url::parse_form_urlencoded(query)) {
    KeyValue row;
    row.key = std::move(key);
    row.value = std::move(value);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<KeyValue> parse_query_pairs(std::string_view query) {
  std::vector<KeyValue> rows = query_pairs_to_rows(query);
  std::erase_if(rows, [](const KeyValue &r) { return r.key.empty(); });
  return rows;
}

UrlWithQueryParams query_params_from_url(std::string_view text) {
  const auto scheme_end = text.find("://");
  const std::size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const std::string_view host_part =
      text.substr(host_start, text.find_first_of("/?#", host_start) - host_start);
  // Splits at the first "?" without parsing, so the base keeps its spelling: "{{host}}/a?x=1"
  // gives "{{host}}/a" and the row x=1.
  const auto by_hand = [&](bool drop_fragment) {
    std::string_view t = text;
    if (drop_fragment)
      t = t.substr(0, t.find('#'));
    const auto q = t.find('?');
    if (q == std::string_view::npos)
      return UrlWithQueryParams{std::string(t), {}};
    return UrlWithQueryParams{std::string(t.substr(0, q)), query_pairs_to_rows(t.substr(q + 1))};
  };
  // With a variable in the host the text is split by hand, and "#" counts as ordinary text.
  if (host_part.find("{{") != std::string_view::npos)
    return by_hand(false);
  const std::string input =
      scheme_end == std::string_view::npos ? "http://" + std::string(text) : std::string(text);
  const auto parsed = url::parse_url(input);
  if (!parsed)
    return by_hand(true);
  UrlWithQueryParams out;
  out.base = parsed->href_without_query();
  if (parsed->query)
    out.params = query_pairs_to_rows(*parsed->query);
  return out;
}

std::vector<std::string> path_param_names(std::string_view url) {
  std::string_view t = trim_unicode(url);
  t = t.substr(0, t.find_first_of("?#"));
  std::vector<std::string> names;
  for (const auto segment : split_slashes(t)) {
    const auto name = path_param_name(segment);
    if (name.empty())
      continue;
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.emplace_back(name);
  }
  return names;
}

// One row per distinct name, a repeated :id counting once: two rows of one name could never
// both be sent.
namespace {

// Drops blank keys just as enabled_rows does, so that the two lists can be compared pair by pair.
std::vector<KeyValue> url_query_rows(std::string_view url) {
  const std::string_view trimmed = trim_unicode(url);
  if (trimmed.find('?') == std::string_view::npos) {
    return {};
  }
  std::vector<KeyValue> rows = query_params_from_url(trimmed).params;
  std::erase_if(rows, [](const KeyValue &r) { return is_blank(r.key); });
  return rows;
}

// Order and repeats count, descriptions do not: a=1, b=2 differs from b=2, a=1.
bool same_pairs(const std::vector<const KeyValue *> &rows, const std::vector<KeyValue> &url) {
  return std::ranges::equal(rows, url, [](const KeyValue *a, const KeyValue &b) {
    return a->key == b.key && a->value == b.value;
  });
}

} // namespace

QueryRowsAgainstUrl take_query_rows_from_url(std::string_view url, std::vector<KeyValue> &rows) {
  std::vector<KeyValue> from_url = url_query_rows(url);
  if (from_url.empty()) {
    return QueryRowsAgainstUrl::agree;
  }
  const std::vector<const KeyValue *> enabled = enabled_rows(rows);
  if (same_pairs(enabled, from_url)) {
    return QueryRowsAgainstUrl::agree;
  }
  // Each old row gives its description at most once, so repeated keys pair up in order: the first
  // "a" in the URL takes that of the first "a" row, the second that of the second. This reads
  // through pointers into `rows`, so it has to come before `rows` is replaced.
  std::vector<bool> used(enabled.size(), false);
  for (KeyValue &kv : from_url) {
    for (std::size_t i = 0; i < enabled.size(); ++i) {
      if (!used[i] && enabled[i]->key == kv.key) {
        used[i] = true;
        kv.description = enabled[i]->description;
        break;
      }
    }
  }
  const auto result = enabled.empty() ? QueryRowsAgainstUrl::filled : QueryRowsAgainstUrl::taken;
  // Disabled rows come first, then the URL's pairs. Enabled rows with a blank key are dropped as
  // well.
  std::vector<KeyValue> out;
  for (KeyValue &kv : rows) {
    if (!kv.enabled) {
      out.push_back(std::move(kv));
    }
  }
  for (KeyValue &kv : from_url) {
    out.push_back(std::move(kv));
  }
  rows = std::move(out);
  return result;
}

bool query_rows_follow_url(std::string_view url, const std::vector<KeyValue> &query,
                           const std::vector<KeyValue> &path) {
  const auto blank = [](const KeyValue &r) {
    return r.key.empty() && r.value.empty() && r.description.empty();
  };
  // sync_path_params can rebuild a path row from the URL alone only if it is enabled and has no
  // value or description.
  const bool path_plain = std::ranges::all_of(path, [&](const KeyValue &r) {
    return blank(r) || (r.enabled && r.value.empty() && r.description.empty());
  });
  if (!path_plain) {
    return false;
  }
  // A row with all three texts empty is passed over, enabled or not. Among the rest, a disabled
  // row or one with a description fails the comparison, as a URL can hold neither.
  std::vector<KeyValue> rows;
  std::ranges::copy_if(query, std::back_inserter(rows),
                       [&](const KeyValue &r) { return !blank(r); });
  const std::vector<KeyValue> from_url = url_query_rows(url);
  return rows.size() == from_url.size() &&
         std::ranges::equal(rows, from_url, [](const KeyValue &a, const KeyValue &b) {
           return a.enabled && a.key == b.key && a.value == b.value && a.description.empty();
         });
}

// The URL decides which rows there are and their order: "/:b/:a" with an existing a=1 gives an
// empty b, then a=1. Rows the URL does not name are left out, and of several rows with one name
// the first is taken.
std::vector<KeyValue> sync_path_params(std::string_view url,
                                       const std::vector<KeyValue> &existing) {
  std::vector<KeyValue> rows;
  for (const auto &name : path_param_names(url)) {
    const auto found = std::find_if(existing.begin(), existing.end(),
                                    [&](const KeyValue &row) { return row.key == name; });
    if (found != existing.end()) {
      rows.push_back(*found);
    } else {
      KeyValue row;
      row.key = name;
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// The pointers hold until `rows` is changed or destroyed. A key is trimmed for the test only and
// handed on as it is.
std::vector<const KeyValue *> enabled_rows(const std::vector<KeyValue> &rows) {
  std::vector<const KeyValue *> out;
  for (const auto &row : rows) {
    if (row.enabled && !is_blank(row.key))
      out.push_back(&row);
  }
  return out;
}

std::vector<const KeyValue *> enabled_query_params(const RequestState &request) {
  return enabled_rows(request.params);
}

std::vector<const KeyValue *> enabled_headers(const RequestState &request) {
  return enabled_rows(request.headers);
}

namespace {

std::string url_with_query(const RequestState &request, bool encode) {
  const std::string_view url = trim_unicode(request.url);
  const auto params = enabled_query_params(request);
  if (params.empty())
    return std::string(url);
  std::string out = query_params_from_url(url).base;
  out += '?';
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0)
      out += '&';
    if (encode) {
      url::form_urlencode_append(out, params[i]->key);
      out += '=';
      url::form_urlencode_append(out, params[i]->value);
    } else {
      out += params[i]->key;
      // Written as typed: "?flag" reads back as a row with no value and must not come back as
      // "?flag=" each time a parameter is edited.
      if (!params[i]->value.empty())
        out += "=" + params[i]->value;
    }
  }
  return out;
}

} // namespace

std::string request_url_with_query(const RequestState &request) {
  return url_with_query(request, request.settings.encode_url);
}

std::string request_url_with_written_query(const RequestState &request) {
  return url_with_query(request, false);
}

namespace {

// newman's query encode set (the special-query set), "&" and, in a key, "=", with "+" and "%"
// for the rows' own values.
void script_query_append(std::string &out, std::string_view text, bool key) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // In a key "=" would end the key early, while a value may hold one, as a pair splits at its
    // first "=". Escaping "%" lets a row's "%41" go out as "%2541" and decode to "%41" again.
    if (url::in_encode_set(c, url::EncodeSet::special_query) ||
        std::string_view("&+%").find(ch) != std::string_view::npos || (key && c == '=')) {
      out += '%';
      // The high four bits, then the low four: "&" is 0x26 and gives "%26".
      out += hex[c >> 4];
      out += hex[c & 15];
    } else
      out += ch;
  }
}

} // namespace

std::string request_url_with_script_query(const RequestState &request) {
  const auto params = enabled_query_params(request);
  if (params.empty() || !request.settings.encode_url)
    return request_url_with_query(request);
  std::string out = query_params_from_url(trim_unicode(request.url)).base;
  out += '?';
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0)
      out += '&';
    script_query_append(out, params[i]->key, true);
    // Written even when the value is empty, so a row "flag" gives "flag=".
    out += '=';
    script_query_append(out, params[i]->value, false);
  }
  return out;
}

namespace {

// Form-encoded but for each {{variable}}: encoded, it would no longer be one.
void encode_keeping_variables(std::string &out, std::string_view text) {
  // Each round encodes the text before a variable, copies the variable and goes on behind it:
  // "a&{{x}}=" gives "a%26{{x}}%3D".
  while (!text.empty()) {
    const auto open = text.find("{{");
    const auto close = open == std::string_view::npos ? open : text.find("}}", open + 2);
    // True both when there is no "{{" and when one is never closed; the rest is then encoded
    // whole.
    if (close == std::string_view::npos) {
      url::form_urlencode_append(out, text);
      return;
    }
    url::form_urlencode_append(out, text.substr(0, open));
    out += text.substr(open, close + 2 - open);
    text.remove_prefix(close + 2);
  }
}

// One side of a written pair decoded: the key before its "=", or the value after it.
std::string decoded_side(std::string_view side, bool is_value) {
  // The added "v=" or "=" makes a full pair of the side, so a value such as "a=b" is decoded whole
  // and not split at its own "=".
  const auto pairs =
      url::parse_form_urlencoded(is_value ? "v=" + std::string(side) : std::string(side) + "=");
  if (pairs.empty())
    return {};
  return is_value ? pairs.front().second : pairs.front().first;
}

} // namespace

std::string url_after_query_rows_edit(const RequestState &request) {
  const std::string_view url = trim_unicode(request.url);
  const auto q = url.find('?');
  // Without a query the text is cut at "#", so that new pairs do not land inside a fragment.
  const std::string_view base =
      q == std::string_view::npos ? url.substr(0, url.find('#')) : url.substr(0, q);
  const auto params = enabled_query_params(request);
  if (params.empty())
    return std::string(base);
  std::vector<std::string_view> written;
  // The "&"s written before each pair ("&&" stays "&&"), and after the last.
  std::vector<std::size_t> separators;
  std::size_t separator = 0;
  if (q != std::string_view::npos) {
    bool first = true;
    for (const auto piece : std::views::split(url.substr(q + 1), '&')) {
      // "a=1&&b=2" gives the separators 0 and 2; for "a=1&" the last "&" is left over in
      // `separator`.
      separator += first ? 0 : 1;
      first = false;
      if (piece.empty())
        continue;
      written.emplace_back(piece.begin(), piece.end());
      separators.push_back(std::exchange(separator, 0));
    }
  }
  // One side of a pair: as written while it reads as the row's, else encoded.
  auto side = [&](std::string &out, std::optional<std::string_view> written, const std::string &now,
                  bool is_value) {
    // Comparing decoded text lets either spelling stand: "a%20b" and "a+b" both read as "a b".
    if (written && decoded_side(*written, is_value) == now) {
      out += *written;
    } else if (request.settings.encode_url) {
      encode_keeping_variables(out, now);
    } else {
      out += now;
    }
  };
  std::string out(base);
  out += '?';
  // Rows and written pairs are matched by position: "h?a=1&&b=2" with the rows a=1 and b=3 gives
  // "h?a=1&&b=3".
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i < separators.size())
      out.append(separators[i], '&');
    else if (i > 0)
      out += '&';
    const KeyValue &row = *params[i];
    std::optional<std::string_view> key, value;
    if (i < written.size()) {
      const auto eq = written[i].find('=');
      key = written[i].substr(0, eq);
      if (eq != std::string_view::npos)
        value = written[i].substr(eq + 1);
    }
    side(out, key, row.key, false);
    // "?flag" stays without its "=" while its value is empty.
    if (value || !row.value.empty() || (request.settings.encode_url && !key)) {
      out += '=';
      side(out, value, row.value, true);
    }
  }
  // Trailing "&"s stay only while there are as many rows as written pairs.
  if (params.size() == written.size())
    out.append(separator, '&');
  return out;
}

std::string apply_path_params(std::string_view url, const std::vector<KeyValue> &rows,
                              bool blank_sent) {
  if (rows.empty())
    return std::string(url);
  const auto cut = url.find_first_of("?#");
  const std::string_view path = url.substr(0, cut);
  const std::string_view rest = cut == std::string_view::npos ? "" : url.substr(cut);
  std::string out;
  bool first = true;
  for (const auto segment : split_slashes(path)) {
    if (!first)
      out += '/';
    first = false;
    const auto name = path_param_name(segment);
    const KeyValue *hit = nullptr;
    if (!name.empty()) {
      for (const auto &row : rows) {
        // A row that fails this test is passed over, so a later one of the same name can still
        // match.
        if (row.enabled && row.key == name && (blank_sent || !is_blank(row.value))) {
          hit = &row;
          break;
        }
      }
    }
    if (hit != nullptr) {
      out += encode_segment(trim_unicode(hit->value));
    } else {
      out += segment;
    }
  }
  out += rest;
  return out;
}

void send_emptied_path_params(RequestState &expanded, const std::vector<KeyValue> &written) {
  std::vector<KeyValue> emptied;
  // Rows are paired by index, so the expanded rows must be in the order of `written`.
  for (std::size_t i = 0; i < expanded.path_params.size() && i < written.size(); ++i)
    if (!is_blank(written[i].value) && is_blank(expanded.path_params[i].value))
      emptied.push_back(expanded.path_params[i]);
  // This changes the URL itself, so it has to run before request_send_url, which would keep
  // ":name" for a blank value: "/u/:id" becomes "/u/".
  if (!emptied.empty())
    expanded.url = apply_path_params(expanded.url, emptied, true);
}

std::string request_send_url(const RequestState &request) {
  // The query comes first because that step may parse the URL: a path value ".." filled in earlier
  // would be resolved there and take away the segment before it.
  return apply_path_params(request_url_with_query(request), request.path_params);
}

bool same_request_sent(const RequestState &a, const RequestState &b) {
  if (a == b)
    return true;
  if (request_url_with_query(a) != request_url_with_query(b))
    return false;
  RequestState x = a;
  x.url = b.url;
  return x == b;
}

} // namespace selvor
