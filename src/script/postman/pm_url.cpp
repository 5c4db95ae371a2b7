/*
 * Takes URLs apart into protocol, auth, host, port, path, query and hash, and joins the parts
 * again for a script's Url object. A whole URL enters through fill(): text goes through
 * parse_url_text, an object is read field by field, and both roads end in two new lists, one for
 * the query and one for the path variables. While text is being split, {{name}} placeholders are
 * swapped for markers, so separators inside them do no harm. Setters store most parts as given, so
 * the methods that build text check the form of a part when they read it. No joined text is kept;
 * it is built anew on each call.
 */
#include "script/postman/pm_url.h"

#include "domain/text/ascii.h"
#include "domain/text/unicode_case.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_list.h"
#include "script/postman/pm_request_body.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>

namespace selvor::script::postman {

namespace {

using scrivel::Array;
using scrivel::Kind;
using scrivel::ScriptMap;
using Args = std::vector<Dynamic>;

// The names get_property hands out as bound functions. call_method has to handle the same set, or
// a script could read a method that it cannot call.
constexpr std::array<std::string_view, 12> url_methods = {
    "update",   "addQueryParams", "removeQueryParams", "getRaw",
    "toString", "getPath",        "getQueryString",    "getPathWithQuery",
    "getHost",  "getRemote",      "getOAuth1BaseUrl",  "toJSON"};

// These fence the number of a placeholder while the URL is split. They contain none of the
// characters the parser splits at, so a marker stays in one piece.
constexpr std::string_view mark_open = "\xEE\x80\x80";
constexpr std::string_view mark_close = "\xEE\x80\x81";

// Empty pieces are kept: "a//b" at "/" gives "a", "" and "b", and an empty text gives one empty
// piece, so the result is never empty.
std::vector<std::string> split_at(std::string_view text, char at) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t next = text.find(at, start);
    // When nothing more is found, next is npos and the length is at least that of the remaining
    // text, so substr takes all of it.
    out.emplace_back(text.substr(start, next - start));
    if (next == std::string_view::npos)
      return out;
    start = next + 1;
  }
}

// Leading white space in the Unicode sense; the multi-byte ones by their UTF-8 bytes.
std::string_view trim_leading_space(std::string_view s) {
  static constexpr std::string_view wide[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                                              "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                                              "\xE2\x81\x9F", "\xE3\x80\x80"};
  // Repeats until a round removes nothing, since different kinds of space may follow one another
  // in any order.
  while (!s.empty()) {
    if (std::string_view(" \t\n\v\f\r").find(s.front()) != std::string_view::npos) {
      s.remove_prefix(1);
      continue;
    }
    bool found = false;
    for (std::string_view w : wide)
      if (s.starts_with(w)) {
        s.remove_prefix(w.size());
        found = true;
      }
    // U+2000 to U+200A.
    if (!found && s.size() >= 3 && s.substr(0, 2) == "\xE2\x80" &&
        static_cast<unsigned char>(s[2]) >= 0x80 && static_cast<unsigned char>(s[2]) <= 0x8A) {
      s.remove_prefix(3);
      found = true;
    }
    if (!found)
      break;
  }
  return s;
}

// Puts the original {{...}} texts back: a marker pair around the number 1 becomes placeholders[1].
// A pair whose number is malformed or out of range adds nothing to the result.
std::string restore(std::string_view text, const std::vector<std::string> &placeholders) {
  if (placeholders.empty())
    return std::string(text);
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i).starts_with(mark_open)) {
      const std::size_t start = i + mark_open.size();
      std::size_t end = text.find(mark_close, start);
      const std::string_view digits =
          text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      i = end == std::string_view::npos ? text.size() : end + mark_close.size();
      std::string_view d = digits;
      if (d.starts_with('+'))
        d.remove_prefix(1);
      std::size_t n = 0;
      // At most 18 digits are accepted, so the sum below cannot overflow a 64-bit n.
      bool valid = !d.empty() && d.size() < 19;
      for (char c : d)
        valid = valid && c >= '0' && c <= '9';
      if (valid)
        for (char c : d)
          n = n * 10 + static_cast<std::size_t>(c - '0');
      if (valid && n < placeholders.size())
        out += placeholders[n];
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Splits first and restores afterwards. The other way round, the dot in {{a.b}} would cut a host
// label in two.
std::vector<std::string> restored_pieces(std::string_view text, char at,
                                         const std::vector<std::string> &placeholders) {
  std::vector<std::string> out;
  for (const std::string &piece : split_at(text, at))
    out.push_back(restore(piece, placeholders));
  return out;
}

// Dots inside {{...}} do not split.
std::vector<std::string> split_host_labels(std::string_view text) {
  // Begins with one empty label so that back() is valid from the first character on. "{{a.b}}.c"
  // gives the labels "{{a.b}}" and "c".
  std::vector<std::string> labels(1);
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "{{") {
      ++depth;
      labels.back() += "{{";
      ++i;
    } else if (text.substr(i, 2) == "}}") {
      // A closing pair with no opening one stays plain text. Were depth to fall below 0 here, the
      // dots after it would no longer split.
      if (depth > 0)
        --depth;
      labels.back() += "}}";
      ++i;
    } else if (text[i] == '.' && depth == 0) {
      labels.emplace_back();
    } else {
      labels.back() += text[i];
    }
  }
  return labels;
}

// The name ends at the first dot, so ":id" and ":id.json" both give "id". A lone ":" and ":.json"
// have no name and count as ordinary segments.
std::optional<std::string> path_variable_name(std::string_view segment) {
  if (!segment.starts_with(':'))
    return std::nullopt;
  std::string_view name = segment.substr(1);
  name = name.substr(0, name.find('.'));
  if (name.empty())
    return std::nullopt;
  return std::string(name);
}

Dynamic url_texts(const std::vector<std::string> &parts) {
  Array out;
  for (const auto &p : parts)
    out.push_back(Dynamic::from_text(p));
  return Dynamic::from_array(std::move(out));
}

// An absent part becomes undefined, which own_keys() and plain_map() leave out; a part that is
// present but empty stays an empty text.
Dynamic text_or_none(const std::optional<std::string> &t) {
  return t ? Dynamic::from_text(*t) : Dynamic();
}

bool is_text(const Dynamic &v) { return string_of(v) != nullptr; }

// The path may be an array, as parsing leaves it, or whatever a script assigned. A text counts as
// one segment, and an undefined or empty path gives none.
std::vector<std::string> segments_of(const Dynamic &path) {
  const Dynamic &p = read_through(path);
  std::vector<std::string> out;
  if (p.is(Kind::array)) {
    for (const Dynamic &e : p.as_array())
      out.push_back(js_string_of(e));
  } else if (js_truthy_value(p)) {
    out.push_back(js_string_of(p));
  }
  return out;
}

// Null when the handle is some other kind of object, which an assignment to query can bring about,
// so the callers test the result.
std::shared_ptr<PmList> list_of(const PmHandle &h) { return std::dynamic_pointer_cast<PmList>(h); }

} // namespace

// Cuts hash and query off the end first, then the protocol, then path, auth and port; what remains
// is the host. The order matters because a part already cut off may contain the separators
// searched for later. "u:p@h:80/a/b?x=1#t" gives the hash t, the query x=1, the path a and b, the
// user u with password p, the port 80 and the host h.
ParsedUrlText parse_url_text(std::string_view raw) {
  ParsedUrlText out;
  const std::string_view text = trim_leading_space(raw);
  if (text.empty())
    return out;
  std::vector<std::string> placeholders;
  std::string masked;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string_view::npos)
      break;
    const std::size_t close = text.find("}}", open + 2);
    // An opening pair that is never closed is no placeholder; the rest stays ordinary text and is
    // split like it.
    if (close == std::string_view::npos)
      break;
    const std::string_view inner = text.substr(open + 2, close - open - 2);
    // Braces inside mean that a later opening may be the right one, so a single "{" is passed as
    // text and the search starts again. In "{{{a}}" the first brace stays and "{{a}}" becomes the
    // placeholder.
    if (inner.find_first_of("{}") != std::string_view::npos) {
      masked += text.substr(at, open + 1 - at);
      at = open + 1;
      continue;
    }
    masked += text.substr(at, open - at);
    // The number written is the index that the push_back below will fill, so the two steps must
    // stay in this order.
    masked +=
        std::string(mark_open) + std::to_string(placeholders.size()) + std::string(mark_close);
    placeholders.push_back("{{" + std::string(inner) + "}}");
    at = close + 2;
  }
  masked += text.substr(at);

  std::string rest = masked;
  // The hash goes first because it may contain a "?": "a#b?c" has the hash "b?c" and no query.
  if (const std::size_t h = rest.find('#'); h != std::string::npos) {
    out.hash = restore(std::string_view(rest).substr(h + 1), placeholders);
    rest.resize(h);
  }
  if (const std::size_t q = rest.find('?'); q != std::string::npos) {
    // A "?" with nothing behind it gives a query of one empty piece, which is not the same as no
    // query.
    out.query = restored_pieces(std::string_view(rest).substr(q + 1), '&', placeholders);
    rest.resize(q);
  }
  // From here on a backslash separates like a slash. Hash and query are already cut off and
  // placeholders are masked, so theirs are untouched.
  std::replace(rest.begin(), rest.end(), '\\', '/');
  if (const std::size_t s = rest.find("://"); s != std::string::npos) {
    out.protocol = restore(std::string_view(rest).substr(0, s), placeholders);
    std::string after = rest.substr(s + 3);
    const std::size_t slashes = after.find_first_not_of('/');
    const bool had_run = slashes != 0;
    after.erase(0, slashes == std::string::npos ? after.size() : slashes);
    if (had_run && ascii_lower(*out.protocol) == "file")
      after.insert(0, "/");
    rest = std::move(after);
  }
  std::string authority = rest;
  if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
    // The first slash belongs to neither side: "h/" gives a path of one empty segment, while "h"
    // gives no path at all.
    out.path = restored_pieces(std::string_view(rest).substr(slash + 1), '/', placeholders);
    authority = rest.substr(0, slash);
  }
  // The last "@" ends the auth and the first ":" within it ends the user, so a password may
  // contain both: "u:p:q@r@h" gives the user u, the password "p:q@r" and the host h.
  if (const std::size_t a = authority.rfind('@'); a != std::string::npos) {
    const std::string auth = authority.substr(0, a);
    const std::size_t colon = auth.find(':');
    if (colon == std::string::npos)
      out.auth = std::vector<std::string>{restore(auth, placeholders)};
    else
      out.auth = std::vector<std::string>{restore(auth.substr(0, colon), placeholders),
                                          restore(auth.substr(colon + 1), placeholders)};
    authority.erase(0, a + 1);
  }
  // A "]" after the last colon means that the colon is part of a bracketed host: "[a:b]" has no
  // port, "[a:b]:80" has the port 80.
  if (const std::size_t colon = authority.rfind(':');
      colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
    // Stays text, so that a placeholder can be the port and "h:" keeps an empty one.
    out.port = restore(std::string_view(authority).substr(colon + 1), placeholders);
    authority.resize(colon);
  }
  if (!authority.empty())
    out.host = restored_pieces(authority, '.', placeholders);
  return out;
}

// Both lists exist from the start because plain_map() uses them without a null test.
Url::Url()
    : query_(std::make_shared<PmList>(PmListKind::param)),
      variables_(std::make_shared<PmList>(PmListKind::param)) {}

// Replaces the whole URL: parts the new value does not have become undefined and do not keep their
// old content. The context is used just for reading an object's fields.
void Url::fill(const CallContext *ctx, const Dynamic &given) {
  const Dynamic &value = read_through(given);
  Array query_items, variable_items;
  if (value.is_unit() || is_text(value)) {
    const ParsedUrlText p = parse_url_text(script_value_to_text(value));
    protocol_ = text_or_none(p.protocol);
    port_ = text_or_none(p.port);
    hash_ = text_or_none(p.hash);
    auth_ = Dynamic();
    if (p.auth) {
      ScriptMap m;
      m.set("user", Dynamic::from_text((*p.auth)[0]));
      // "u@h" leaves the password undefined and "u:@h" makes it empty; text() writes the colon for
      // the second alone.
      m.set("password", p.auth->size() > 1 ? Dynamic::from_text((*p.auth)[1]) : Dynamic());
      auth_ = Dynamic::from_map(std::move(m));
    }
    host_ = p.host ? url_texts(*p.host) : Dynamic();
    path_ = p.path ? url_texts(*p.path) : Dynamic();
    // Each name is listed once, in order of first appearance: ":a/:b/:a" gives a and b. The items
    // have a key and no value, so the path keeps its ":a" until a script supplies one.
    std::vector<std::string> seen;
    for (const std::string &segment : p.path.value_or(std::vector<std::string>{}))
      if (auto name = path_variable_name(segment);
          name && std::find(seen.begin(), seen.end(), *name) == seen.end()) {
        seen.push_back(*name);
        ScriptMap m;
        m.set("key", Dynamic::from_text(*name));
        variable_items.push_back(Dynamic::from_map(std::move(m)));
      }
    if (p.query) {
      // The parser has already split the query at "&", but parse_query_text takes the text in one
      // piece, so it is joined again.
      std::string joined;
      for (std::size_t i = 0; i < p.query->size(); ++i)
        joined += (i ? "&" : "") + (*p.query)[i];
      query_items = parse_query_text(joined);
    }
  } else {
    auto field = [&](std::string_view name) {
      auto v = spec_field(ctx, value, name);
      return v ? std::move(*v) : Dynamic();
    };
    protocol_ = field("protocol");
    auth_ = field("auth");
    port_ = field("port");
    hash_ = field("hash");
    host_ = field("host");
    // A host given as text is brought into the array form that parsing gives.
    if (is_text(host_))
      host_ = url_texts(split_host_labels(script_value_to_text(host_)));
    path_ = field("path");
    if (is_text(path_)) {
      std::string text = script_value_to_text(path_);
      // Empty text means no path, and "/" means one empty segment. Otherwise one leading slash is
      // dropped, so "/a/b" and "a/b" both give a and b.
      if (text.empty()) {
        path_ = Dynamic();
      } else if (text == "/") {
        path_ = url_texts({""});
      } else {
        if (text.starts_with('/'))
          text.erase(0, 1);
        path_ = url_texts(split_at(text, '/'));
      }
    }
    const Dynamic query = field("query");
    if (is_text(query)) {
      query_items = parse_query_text(script_value_to_text(query));
    } else if (query.is(Kind::array)) {
      for (const Dynamic &e : query.as_array())
        query_items.push_back(read_through(e).clone());
    } else if (const ScriptMap *m = map_of(query);
               m && !is_js_null(query) && !as_pm_object(query)) {
      // A plain map becomes one item per entry: {a: "1"} gives {key: "a", value: "1"}.
      for (const auto &e : m->entries()) {
        ScriptMap item;
        item.set("key", Dynamic::from_string(e.key));
        item.set("value", read_through(e.value).clone());
        query_items.push_back(Dynamic::from_map(std::move(item)));
      }
    }
    const Dynamic variable = field("variable");
    if (variable.is(Kind::array))
      for (const Dynamic &e : variable.as_array())
        variable_items.push_back(read_through(e).clone());
  }
  // New lists are built and the old ones are left alone, so a list that a script took from this
  // Url earlier keeps its items but no longer belongs to it.
  auto query_list = std::make_shared<PmList>(PmListKind::param);
  for (const Dynamic &item : query_items)
    query_list->add(item);
  auto variable_list = std::make_shared<PmList>(PmListKind::param);
  for (const Dynamic &item : variable_items)
    variable_list->add(item);
  query_ = query_list;
  variables_ = variable_list;
}

// Joins an array with dots and uses any other truthy value as text, since a script may have
// assigned either.
std::string Url::host_text() const {
  const Dynamic &h = read_through(host_);
  if (!js_truthy_value(h))
    return {};
  if (!h.is(Kind::array))
    return js_string_of(h);
  std::string out;
  for (std::size_t i = 0; i < h.as_array().size(); ++i)
    out += (i ? "." : "") + js_string_of(h.as_array()[i]);
  return out;
}

// ":id" segments take their variable's value unless asked for unresolved.
std::string Url::path_text(bool unresolved) const {
  const std::vector<std::string> segments = segments_of(path_);
  // Without a path this still gives "/". text() tests path_ beforehand, so a URL without a path
  // does not gain a slash there.
  if (segments.empty())
    return "/";
  auto variables = list_of(variables_);
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::string s = segments[i];
    if (!unresolved && variables)
      if (auto name = path_variable_name(s)) {
        const Dynamic value = variables->get(Dynamic::from_text(*name));
        // Just the colon and the name are replaced: ":id.json" with the value "7" gives "7.json".
        // An empty value, or one that is not text, leaves the segment as written.
        if (const auto *text = string_of(value); text && !text->view().empty())
          s = text->str() + s.substr(1 + name->size());
      }
    out += (i ? "/" : "") + s;
  }
  return "/" + out;
}

std::string Url::query_string() const {
  auto list = list_of(query_);
  return list ? query_text(list->items()) : std::string();
}

std::string Url::text(bool force_protocol) const {
  std::string out;
  if (js_truthy_value(protocol_)) {
    out = js_string_of(protocol_);
    if (!out.ends_with("://"))
      out += "://";
  } else if (force_protocol) {
    out = "http://";
  }
  if (js_truthy_value(auth_)) {
    const Dynamic *user = item_field(auth_, "user");
    const Dynamic *password = item_field(auth_, "password");
    const bool has_user = user && is_text(*user), has_password = password && is_text(*password);
    // Auth that has neither a user nor a password as text adds nothing, not even the "@". A
    // password p alone gives ":p@".
    if (has_user || has_password) {
      out += has_user ? script_value_to_text(*user) : "";
      if (has_password)
        out += ":" + script_value_to_text(*password);
      out += "@";
    }
  }
  if (js_truthy_value(host_))
    out += host_text();
  // Tests for undefined and null and not for truth, so a port of 0 or an empty port is written
  // too, and "h:" keeps its colon.
  if (!read_through(port_).is_unit() && !is_js_null(port_))
    out += ":" + js_string_of(port_);
  if (js_truthy_value(path_))
    out += path_text(false);
  // One enabled item is needed for the "?", so a list whose items are all disabled does not leave
  // a bare one behind.
  if (auto list = list_of(query_);
      list && std::any_of(list->items().begin(), list->items().end(),
                          [](const Dynamic &item) { return !item_disabled(item); }))
    out += "?" + query_text(list->items());
  // An empty hash is still written, so "h#" comes back as "h#".
  if (is_text(hash_))
    out += "#" + script_value_to_text(hash_);
  return out;
}

NativeResult Url::get_property(const CallContext &, const PmHandle &self, std::string_view name) {
  if (name == "protocol")
    return protocol_.clone();
  if (name == "auth")
    return auth_.clone();
  if (name == "host")
    return host_.clone();
  if (name == "port")
    return port_.clone();
  if (name == "path")
    return path_.clone();
  if (name == "hash")
    return hash_.clone();
  // The two lists go out by handle, not as clones, so what a script changes in them shows in the
  // next toString().
  if (name == "query")
    return pm_value(query_);
  if (name == "variables")
    return pm_value(variables_);
  for (std::string_view m : url_methods)
    if (name == m)
      return bound_pm_method(self, name);
  return Dynamic();
}

// Host text is split into labels; protocol, auth, port, path and hash are stored as they come. A
// query is replaced just by another native object, and other values or unknown names are ignored
// without an error.
NativeResult Url::set_property(const CallContext &, const PmHandle &, std::string_view name,
                               Dynamic value) {
  if (name == "protocol")
    protocol_ = std::move(value);
  else if (name == "auth")
    auth_ = std::move(value);
  else if (name == "port")
    port_ = std::move(value);
  else if (name == "path")
    path_ = std::move(value);
  else if (name == "hash")
    hash_ = std::move(value);
  else if (name == "host")
    host_ = is_text(value) ? url_texts(split_host_labels(script_value_to_text(value)))
                           : std::move(value);
  else if (name == "query")
    if (PmHandle h = as_pm_object(value))
      query_ = h;
  return Dynamic();
}

std::optional<NativeResult> Url::call_method(const CallContext &ctx, const PmHandle &,
                                             std::string_view name, Args &a) {
  const Dynamic &a0 = arg_or_undefined(a, 0);
  if (name == "update") {
    fill(&ctx, a0);
    return NativeResult(Dynamic());
  }
  if (name == "addQueryParams") {
    if (auto list = list_of(query_))
      list->populate(a0);
    return NativeResult(Dynamic());
  }
  if (name == "removeQueryParams") {
    // Takes one name or an array of names and items, so ["a", {key: "b"}] removes a and b. All
    // items with a listed key go, not just the first.
    std::vector<std::string> names;
    if (a0.is(Kind::array)) {
      for (const Dynamic &e : a0.as_array()) {
        const Dynamic *key = item_field(e, "key");
        names.push_back(js_string_of(key ? *key : read_through(e)));
      }
    } else {
      names.push_back(js_string_of(a0));
    }
    if (auto list = list_of(query_)) {
      Array kept;
      for (const Dynamic &item : list->items()) {
        const Dynamic *key = item_field(item, "key");
        // An item without a key is compared as the empty name.
        if (std::find(names.begin(), names.end(), key ? js_string_of(*key) : "") == names.end())
          kept.push_back(read_through(item).clone());
      }
      // The kept items were cloned above because this empties the list they were read from.
      list->clear();
      for (Dynamic &item : kept)
        list->append_item(std::move(item));
    }
    return NativeResult(Dynamic());
  }
  if (name == "getRaw")
    return NativeResult(std::unexpected(
        js_error("Error: `Url#getRaw` has been discontinued, use `Url#toString` instead.")));
  if (name == "toString")
    return NativeResult(Dynamic::from_text(text(js_truthy_value(a0))));
  // A truthy argument asks for the unresolved path, in which ":id" stays as written.
  if (name == "getPath")
    return NativeResult(Dynamic::from_text(path_text(js_truthy_value(a0))));
  if (name == "getQueryString")
    return NativeResult(Dynamic::from_text(query_string()));
  if (name == "getPathWithQuery") {
    const std::string q = query_string();
    return NativeResult(Dynamic::from_text(path_text(false) + (q.empty() ? "" : "?" + q)));
  }
  if (name == "getHost")
    return NativeResult(Dynamic::from_text(host_text()));
  // Without a port of its own, a truthy argument asks for the default one: host h gives "h:443"
  // for the protocol "https" and "h:80" otherwise.
  if (name == "getRemote") {
    std::string remote = host_text();
    if (js_truthy_value(port_))
      remote += ":" + js_string_of(port_);
    else if (js_truthy_value(a0))
      remote += is_text(protocol_) && script_value_to_text(protocol_) == "https" ? ":443" : ":80";
    return NativeResult(Dynamic::from_text(remote));
  }
  // Protocol and host are put in lower case before the path is added, because the case of a path
  // counts. Ports 80 and 443 are left out, and auth, query and hash do not enter.
  if (name == "getOAuth1BaseUrl") {
    std::string protocol = js_truthy_value(protocol_) ? js_string_of(protocol_) : "http";
    if (!protocol.ends_with("://"))
      protocol += "://";
    std::string host = host_text();
    if (js_truthy_value(port_))
      if (const std::string p = js_string_of(port_); p != "80" && p != "443")
        host += ":" + p;
    return NativeResult(Dynamic::from_text(unicode_lower(protocol + host) + path_text(false)));
  }
  if (name == "toJSON")
    return NativeResult(plain_map());
  return std::nullopt;
}

// Undefined fields are left out, while the two lists are named even when they are empty.
std::vector<std::string> Url::own_keys() const {
  std::vector<std::string> keys;
  const std::pair<std::string_view, const Dynamic *> fields[] = {
      {"auth", &auth_}, {"protocol", &protocol_}, {"port", &port_},
      {"path", &path_}, {"hash", &hash_},         {"host", &host_}};
  for (const auto &[name, v] : fields)
    if (!read_through(*v).is_unit())
      keys.emplace_back(name);
  keys.emplace_back("query");
  keys.emplace_back("variables");
  return keys;
}

Dynamic Url::plain_map() const {
  ScriptMap m;
  const std::pair<std::string_view, const Dynamic *> fields[] = {
      {"auth", &auth_}, {"protocol", &protocol_}, {"port", &port_},
      {"path", &path_}, {"hash", &hash_},         {"host", &host_}};
  for (const auto &[name, v] : fields)
    if (!read_through(*v).is_unit())
      m.set(scrivel::ImmutableString(name), read_through(*v).clone());
  m.set("query", query_->plain_map());
  // The key is "variable", the name fill() reads, and not the property name "variables"; with
  // another key, update() would lose the variables of such a map.
  m.set("variable", variables_->plain_map());
  return Dynamic::from_map(std::move(m));
}

// The null context is enough because fill() does not use it for text.
std::shared_ptr<Url> new_url_from_text(std::string_view text) {
  auto url = std::make_shared<Url>();
  url->fill(nullptr, Dynamic::from_text(text));
  return url;
}

} // namespace selvor::script::postman
