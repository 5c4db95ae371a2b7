/*
 * Gives scripts their cookie functions, all working on the run's one shared jar. The cookie_*
 * functions act for the run's URL unless given another, while most cookie_jar_* functions take a
 * URL and may end with a Node-style callback. Reads go through list_for, which copies the matching
 * cookies out, so script callbacks run on a snapshot and outside the jar's with(). Values to be
 * stored, whether pairs or objects, are first written as a Set-Cookie line and then parsed by
 * store_line, so they all meet the same cookie rules. The table at the end ties script names and
 * argument counts to these functions.
 */
#include "base/try.h"
#include "domain/cookie/cookie_match.h"
#include "domain/text/unicode_case.h"
#include "script/js/js_null.h"
#include "script/run/event_loop.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"
#include "script/run/script_cookie_jar.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include "domain/cookie/cookie_date.h"
#include "script/native_flags.h"

#include <date/date.h>

#include <chrono>
#include <ctime>
#include <sstream>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::FnPtr;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::V;

// Both accessors return references into the run's setup, so functions called in the same run see
// each other's changes to the jar.
SharedCookieJar &jar(const CallContext &ctx) { return *run_handles(ctx).setup->cookie_jar; }
const std::string &run_url(const CallContext &ctx) { return run_handles(ctx).setup->cookie_url; }

// Whole seconds are rounded down, also before 1970: -1500 ms gives -1 from the division and one
// less for the negative remainder, so -2. There is no result when the year does not fit the tm
// fields.
std::optional<std::tm> utc_of(std::int64_t ms) {
  // Floor division without negating, which the smallest integer would overflow.
  const std::int64_t secs = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  if (!gmtime_r(&t, &tm))
    return std::nullopt;
  return tm;
}

std::string format_cookie_time(std::int64_t ms) {
  auto tm = utc_of(ms);
  if (!tm)
    return {};
  // The remainder is made positive to match the seconds rounded down in utc_of. For -1 ms that
  // gives second -1 and remainder 999, written as 1969-12-31T23:59:59.999Z.
  std::int64_t rem = ms % 1000;
  if (rem < 0)
    rem += 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm->tm_year + 1900,
                tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec,
                static_cast<int>(rem));
  return buf;
}

// RFC 2822: an optional weekday, seconds optional, a numeric or named zone. The cookie-date
// reader below ignores zones, so a "+0100" must be read here.
std::optional<std::int64_t> cookie_rfc2822_ms(std::string t) {
  // Drops a short weekday such as "Mon," whose comma is at index 3. A comma further on is left in
  // place, so a text with a full weekday name fails here and is left to the next reader.
  if (auto comma = t.find(','); comma != std::string::npos && comma <= 3)
    t = t.substr(comma + 1);
  static constexpr std::pair<std::string_view, std::string_view> zones[] = {
      {"GMT", "+0000"}, {"UTC", "+0000"}, {"UT", "+0000"},  {"Z", "+0000"},
      {"EST", "-0500"}, {"EDT", "-0400"}, {"CST", "-0600"}, {"CDT", "-0500"},
      {"MST", "-0700"}, {"MDT", "-0600"}, {"PST", "-0800"}, {"PDT", "-0700"}};
  // The %z format reads numeric offsets only, so a zone name after the last space is replaced by
  // its offset: "02 Jan 2006 15:04 EST" becomes "02 Jan 2006 15:04 -0500". Names are matched
  // exactly, capitals included.
  if (auto space = t.rfind(' '); space != std::string::npos)
    for (const auto &[zone, offset] : zones)
      if (t.substr(space + 1) == zone) {
        t = t.substr(0, space + 1) + std::string(offset);
        break;
      }
  for (const char *format : {"%d %b %Y %H:%M:%S %z", "%d %b %Y %H:%M %z"}) {
    std::istringstream in(t);
    in >> std::ws;
    // The parsed offset is taken off because the target is a UTC time point: 15:04 +0100 becomes
    // 14:04 UTC.
    date::sys_time<std::chrono::milliseconds> tp;
    in >> date::parse(format, tp);
    // Only blanks may follow the date; any other leftover text rejects this format.
    if (!in.fail() && (in >> std::ws).peek() == EOF)
      return tp.time_since_epoch().count();
  }
  return std::nullopt;
}

// RFC 3339 first, then RFC 2822, then the dates a cookie's Expires attribute may hold.
std::optional<std::int64_t> parse_date_text(const std::string &t) {
  // The %Ez formats read an offset with a colon such as "+01:00", and the middle one reads a
  // literal Z. The millisecond target lets %S accept fractional seconds.
  for (const char *format :
       {"%Y-%m-%dT%H:%M:%S%Ez", "%Y-%m-%dT%H:%M:%SZ", "%Y-%m-%dt%H:%M:%S%Ez"}) {
    std::istringstream in(t);
    date::sys_time<std::chrono::milliseconds> tp;
    in >> date::parse(format, tp);
    // The whole text must be used up, otherwise a valid start followed by other text would pass as
    // a date.
    if (!in.fail() && in.peek() == EOF)
      return tp.time_since_epoch().count();
  }
  if (auto v = cookie_rfc2822_ms(t))
    return v;
  // Tried last because it is the one that ignores zones: run earlier, it could accept a text with
  // an offset and give the wrong instant.
  if (auto v = parse_cookie_expires(t))
    return static_cast<std::int64_t>(*v);
  return std::nullopt;
}

// Empty for a time outside the calendar a date holds (8.64e15 ms either side of 1970).
std::string http_date(std::int64_t ms) {
  // Checked before the conversion, since gmtime_r itself would accept years far beyond this range.
  // Fractions of a second are lost downwards: 1500 ms is written as Thu, 01 Jan 1970 00:00:01 GMT.
  if (ms > 8640000000000000 || ms < -8640000000000000)
    return {};
  auto tm = utc_of(ms);
  if (!tm)
    return {};
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &*tm);
  return buf;
}

// Builds the map a script sees for one cookie. The secure, httpOnly and sameSite keys are present
// only when the cookie has them, while hostOnly is there either way. A cookie without an expiry
// shows the text "Infinity". With named set, the name appears under both "key" and "name", as the
// cookie_* functions give it; the cookie_jar_* functions leave "name" out.
Dynamic cookie_object(const Cookie &c, bool named) {
  ScriptMap m;
  m.set("key", Dynamic::from_text(c.name));
  m.set("value", Dynamic::from_text(c.value));
  m.set("expires", Dynamic::from_text(
                       c.expires_at ? format_cookie_time(static_cast<std::int64_t>(*c.expires_at))
                                    : std::string("Infinity")));
  m.set("domain", Dynamic::from_text(c.domain));
  m.set("path", Dynamic::from_text(c.path));
  if (c.secure)
    m.set("secure", Dynamic::from_bool(true));
  if (c.http_only)
    m.set("httpOnly", Dynamic::from_bool(true));
  if (!c.same_site.empty()) {
    m.set("sameSite", Dynamic::from_text(unicode_lower(c.same_site)));
  }
  m.set("hostOnly", Dynamic::from_bool(c.host_only));
  m.set("creation",
        Dynamic::from_text(format_cookie_time(static_cast<std::int64_t>(c.created_at))));
  m.set("lastAccessed",
        Dynamic::from_text(format_cookie_time(static_cast<std::int64_t>(c.created_at))));
  if (named)
    m.set("name", Dynamic::from_text(c.name));
  return Dynamic::from_map(std::move(m));
}

// cookies_for_url gives pointers into the jar's list, which are good only while that list is left
// alone, so the cookies are copied before with() ends. The order it gives is the order that
// cookie_idx and cookie_index_of count in.
std::vector<Cookie> list_for(SharedCookieJar &j, std::string_view url) {
  return j.with([&](CookieList &cookies) {
    std::vector<Cookie> out;
    for (const Cookie *c : cookies_for_url(cookies, url, cookie_clock_now()))
      out.push_back(*c);
    return out;
  });
}

Dynamic objects(const std::vector<Cookie> &list, bool named) {
  scrivel::Array out;
  for (const auto &c : list)
    out.push_back(cookie_object(c, named));
  return Dynamic::from_array(std::move(out));
}

// The pointer is into the caller's list, which must outlive it; callers keep the list in a local
// for that reason. When several cookies share a name, the first in the list wins.
const Cookie *first_named(const std::vector<Cookie> &list, std::string_view name) {
  for (const auto &c : list)
    if (c.name == name)
      return &c;
  return nullptr;
}

// A line the parser rejects leaves the jar as it was, and the script gets no error. The clock is
// read once so that parsing and storing agree on the time.
void store_line(CookieList &cookies, const std::string &line, std::string_view url) {
  std::uint64_t now = cookie_clock_now();
  if (auto c = parse_set_cookie(line, url, now))
    upsert_cookie(cookies, std::move(*c), now);
}

// A name holding "=" is a whole Set-Cookie line. A cookie set without a path takes the
// URL's default path, as the cookie jars of the clients whose scripts we run do.
void set_cookie_from_pair(SharedCookieJar &j, std::string_view url, std::string_view name,
                          const Dynamic &value) {
  // With the name "a" and the value "1" the line is "a=1". With the name "a=1; Path=/x" that text
  // is the line itself and the value is not used.
  std::string line = name.find('=') != std::string_view::npos
                         ? std::string(name)
                         : std::string(name) + "=" + script_value_to_text(value);
  j.with([&](CookieList &cookies) { store_line(cookies, line, url); });
}

// Turns an object into a line: {key: "a", value: "1", path: "/x", secure: true, maxAge: "60"}
// becomes "a=1; Path=/x; Secure; Max-Age=60". It takes the list and not the jar, so a caller
// already inside with() can store many objects in one go. Anything but a map is ignored.
void cookie_object_to_set_cookie(CookieList &cookies, std::string_view url, const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (!v.is(Kind::map))
    return;
  const ScriptMap &m = v.as_map();
  auto text = [&](std::string_view key) -> std::optional<std::string> {
    const Dynamic *e = m.find(key);
    if (!e)
      return std::nullopt;
    return script_value_to_text(*e);
  };
  // Only a real boolean true switches a flag on; the text "true" or the number 1 does not.
  auto is_true = [&](std::string_view key) {
    const Dynamic *e = m.find(key);
    return e && read_through(*e).is_bool() && read_through(*e).as_bool();
  };
  auto name = text("key");
  if (!name)
    name = text("name");
  // "name" is a fallback for a missing "key", not for an empty one: an object whose key is empty
  // text stores nothing.
  if (!name || name->empty())
    return;
  std::string line = *name + "=" + text("value").value_or("");
  // Without a path the cookie takes the URL's default path, as for a pair.
  if (auto path = text("path"))
    line += "; Path=" + *path;
  if (auto d = text("domain"); d && !d->empty())
    line += "; Domain=" + *d;
  if (is_true("secure"))
    line += "; Secure";
  // When httpOnly is present it decides alone, so httpOnly: false wins over http_only: true.
  if (m.find("httpOnly") ? is_true("httpOnly") : is_true("http_only"))
    line += "; HttpOnly";
  if (auto s = text("sameSite"); s && !s->empty())
    line += "; SameSite=" + *s;
  // Unlike httpOnly, an empty maxAge counts as missing and lets max_age take its place.
  auto age = text("maxAge");
  if (!age || age->empty())
    age = text("max_age");
  if (age && !age->empty())
    line += "; Max-Age=" + *age;
  // Numbers are milliseconds since 1970: 86400000 becomes Fri, 02 Jan 1970 00:00:00 GMT. The float
  // bound keeps the cast within the 64-bit range, and NaN fails the comparison as well. NaN,
  // infinities and larger floats skip every branch and leave the text empty.
  if (const Dynamic *e = m.find("expires")) {
    const Dynamic &x = read_through(*e);
    std::string expires;
    if (x.is_int())
      expires = http_date(x.as_int());
    else if (x.is_float() && std::abs(x.as_float()) < 9e15)
      expires = http_date(static_cast<std::int64_t>(x.as_float()));
    else if (!x.is_float()) {
      std::string t(trim_name(script_value_to_text(x)));
      // Dates are passed on as HTTP dates; other texts unchanged.
      auto parsed = t.empty() ? std::nullopt : parse_date_text(t);
      expires = parsed ? http_date(*parsed) : t;
    }
    // An empty text or a time outside the calendar ends here without an Expires attribute, while
    // the rest of the cookie is still stored.
    if (!expires.empty())
      line += "; Expires=" + expires;
  }
  store_line(cookies, line, url);
}

// Node-style: the callback gets (null, value); what it returns is dropped and the jar form
// gives back its own value (a failure of the callback is the call's).
NativeResult call_node_callback(const CallContext &ctx, const Dynamic &fn, const Dynamic &value) {
  // The value is cloned because node_callback still has to return its own after the callback has
  // run.
  std::vector<Dynamic> args;
  args.push_back(js_null());
  args.push_back(value.clone());
  return call_script_callback(ctx, read_through(fn).as_fn_ptr(), std::move(args));
}

NativeResult node_callback(const CallContext &ctx, const Dynamic &fn, Dynamic value) {
  // A failing callback returns its error from here. Callers change the jar before they call this,
  // so such a failure does not undo the change.
  SELVOR_TRY(call_node_callback(ctx, fn, value));
  return value;
}

// JavaScript's list callbacks: (item, index, list), as many as the callback declares.
NativeResult each_callback(const CallContext &ctx, const Dynamic &fn,
                           const std::vector<Cookie> &list, std::size_t i) {
  // The list argument is built anew for each call, so a callback that alters it does not affect
  // later calls or the walk. The price is n objects per call, or n times n for a list of n
  // cookies.
  std::vector<Dynamic> args;
  args.push_back(cookie_object(list[i], true));
  args.push_back(Dynamic::from_int(static_cast<std::int64_t>(i)));
  args.push_back(objects(list, true));
  return call_script_callback(ctx, read_through(fn).as_fn_ptr(), std::move(args));
}

// The request list: cookies for the run's URL.

NativeResult cookie_get(const CallContext &ctx, CallArgs a) {
  // The optional second argument replaces the run's URL for this lookup. A name that is not found
  // gives unit, not null.
  std::string url = a.size() > 1 ? std::string(arg_text(a, 1)) : run_url(ctx);
  auto list = list_for(jar(ctx), url);
  const Cookie *c = first_named(list, arg_text(a, 0));
  return c ? Dynamic::from_text(c->value) : Dynamic();
}

NativeResult cookie_has(const CallContext &ctx, CallArgs a) {
  auto list = list_for(jar(ctx), run_url(ctx));
  // With a value given, one cookie must match both. The loop goes past a cookie with the right
  // name and another value, which first_named would have stopped at.
  for (const auto &c : list)
    if (c.name == arg_text(a, 0) && (a.size() < 2 || c.value == arg_text(a, 1)))
      return Dynamic::from_bool(true);
  return Dynamic::from_bool(false);
}

NativeResult cookie_all(const CallContext &ctx, CallArgs) {
  return objects(list_for(jar(ctx), run_url(ctx)), true);
}

NativeResult cookie_one(const CallContext &ctx, CallArgs a) {
  auto list = list_for(jar(ctx), run_url(ctx));
  const Cookie *c = first_named(list, arg_text(a, 0));
  return c ? cookie_object(*c, true) : Dynamic();
}

NativeResult cookie_count(const CallContext &ctx, CallArgs) {
  return Dynamic::from_int(static_cast<std::int64_t>(list_for(jar(ctx), run_url(ctx)).size()));
}

NativeResult cookie_set(const CallContext &ctx, CallArgs a) {
  set_cookie_from_pair(jar(ctx), run_url(ctx), arg_text(a, 0), *a[1]);
  return unit_result();
}

NativeResult cookie_delete(const CallContext &ctx, CallArgs a) {
  std::string name(arg_text(a, 0));
  // Removes only what matches the run's URL; jar_delete below goes by name across the whole jar.
  jar(ctx).with([&](CookieList &c) { remove_cookies_for_url(c, run_url(ctx), name); });
  return unit_result();
}

NativeResult cookie_clear(const CallContext &ctx, CallArgs) {
  // The names come from a copy taken before the removal starts, since removing cookies changes the
  // list inside the jar.
  auto list = list_for(jar(ctx), run_url(ctx));
  jar(ctx).with([&](CookieList &c) {
    for (const auto &cookie : list)
      remove_cookies_for_url(c, run_url(ctx), cookie.name);
  });
  return unit_result();
}

NativeResult cookie_to_object(const CallContext &ctx, CallArgs) {
  // A map has one entry per name, so cookies that share a name but differ in path or domain do not
  // all show up here. cookie_all lists them separately.
  ScriptMap m;
  for (const auto &c : list_for(jar(ctx), run_url(ctx)))
    m.set(scrivel::ImmutableString(c.name), Dynamic::from_text(c.value));
  return Dynamic::from_map(std::move(m));
}

NativeResult cookie_to_string(const CallContext &ctx, CallArgs) {
  // Gives the text of the Cookie header for the run's URL, or an empty text when there is no
  // header to send.
  auto header = jar(ctx).with(
      [&](CookieList &c) { return cookie_header_for_url(c, run_url(ctx), cookie_clock_now()); });
  return Dynamic::from_text(header.value_or(""));
}

NativeResult cookie_add_object(const CallContext &ctx, CallArgs a) {
  jar(ctx).with([&](CookieList &c) { cookie_object_to_set_cookie(c, run_url(ctx), *a[0]); });
  return unit_result();
}

NativeResult cookie_idx(const CallContext &ctx, CallArgs a) {
  auto list = list_for(jar(ctx), run_url(ctx));
  // A negative index counts as 0; without that the cast to an unsigned type would make it huge. An
  // index at or past the end gives unit.
  auto i = static_cast<std::size_t>(std::max<std::int64_t>(a[0]->as_int(), 0));
  return i < list.size() ? cookie_object(list[i], true) : Dynamic();
}

NativeResult cookie_index_of(const CallContext &ctx, CallArgs a) {
  auto list = list_for(jar(ctx), run_url(ctx));
  // The item may be a cookie object or just a name. With the cookies a=1 and a=2 in that order,
  // {key: "a", value: "2"} gives 1, while "a" alone gives 0. An object with neither "key" nor
  // "name" matches nothing and gives -1.
  const Dynamic &item = read_through(*a[0]);
  std::optional<std::string> name, value;
  if (item.is(Kind::map)) {
    const Dynamic *k = item.as_map().find("key");
    if (!k)
      k = item.as_map().find("name");
    if (!k)
      return Dynamic::from_int(-1);
    name = script_value_to_text(*k);
    if (const Dynamic *v = item.as_map().find("value"))
      value = script_value_to_text(*v);
  } else {
    name = script_value_to_text(item);
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == *name && (!value || list[i].value == *value))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
  return Dynamic::from_int(-1);
}

enum class Walk { each, find, filter, map };
// One loop serves four script functions, chosen by the template argument. The list is a snapshot,
// so a callback may set or delete cookies without disturbing the walk, but it will not meet the
// cookies it adds.
template <Walk W> NativeResult cookie_walk(const CallContext &ctx, CallArgs a) {
  auto list = list_for(jar(ctx), run_url(ctx));
  scrivel::Array out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Cookie &c = list[i];
    // A failing callback ends the walk and its error becomes the result; what was gathered so far
    // is dropped.
    auto r = SELVOR_TRY(each_callback(ctx, *a[0], list, i));
    if (W == Walk::map)
      out.push_back(std::move(r));
    else if (W == Walk::find && js_truthy_value(r))
      return cookie_object(c, true);
    else if (W == Walk::filter && js_truthy_value(r))
      out.push_back(cookie_object(c, true));
  }
  // Reaching this point in a find means that no callback result was truthy, so it gives unit, as
  // each does.
  if (W == Walk::each || W == Walk::find)
    return unit_result();
  return Dynamic::from_array(std::move(out));
}

NativeResult cookie_reduce(const CallContext &ctx, CallArgs a) {
  auto list = list_for(jar(ctx), run_url(ctx));
  std::size_t start = 0;
  Dynamic acc;
  // With a start value the callback runs for every cookie. Without one, the first cookie is the
  // start and calls begin at index 1: for a, b, c the calls are (a, b) and then (result, c), and a
  // single cookie is returned without any call.
  if (a.size() > 1) {
    acc = std::move(*a[1]);
  } else {
    if (list.empty())
      return std::unexpected(
          scrivel::make_runtime_error("Reduce of empty cookie list with no initial value"));
    acc = cookie_object(list[0], true);
    start = 1;
  }
  // By JavaScript's call rules, not an exact two-argument call: a translated
  // `reduce(acc => ...)` or `(acc, c, i) => ...` runs as it does in the peers, where an
  // exact call would find no function for it.
  for (std::size_t i = start; i < list.size(); ++i) {
    std::vector<Dynamic> args;
    // The accumulator is moved into the call and replaced by its result. If the callback fails,
    // the function returns at once, so the emptied accumulator is not read.
    args.push_back(std::move(acc));
    args.push_back(cookie_object(list[i], true));
    auto r =
        SELVOR_TRY(call_script_callback(ctx, read_through(*a[0]).as_fn_ptr(), std::move(args)));
    acc = std::move(r);
  }
  return acc;
}

// The jar: any URL, Node-style callbacks.

Dynamic jar_get_value(const CallContext &ctx, std::string_view url, std::string_view name,
                      bool object) {
  auto list = list_for(jar(ctx), url);
  const Cookie *c = first_named(list, name);
  // A missing cookie is null where an object was asked for, and unit where only the value was.
  if (!c)
    return object ? js_null() : Dynamic();
  return object ? cookie_object(*c, false) : Dynamic::from_text(c->value);
}

NativeResult jar_get(const CallContext &ctx, CallArgs a) {
  // The number of arguments decides their meaning: one is a name at the run's URL, two are a URL
  // and a name, and a third is the callback.
  if (a.size() == 1)
    return jar_get_value(ctx, run_url(ctx), arg_text(a, 0), true);
  Dynamic v = jar_get_value(ctx, arg_text(a, 0), arg_text(a, 1), true);
  return a.size() > 2 ? node_callback(ctx, *a[2], std::move(v)) : NativeResult(std::move(v));
}

NativeResult jar_get_value_fn(const CallContext &ctx, CallArgs a) {
  Dynamic v = jar_get_value(ctx, arg_text(a, 0), arg_text(a, 1), false);
  return a.size() > 2 ? node_callback(ctx, *a[2], std::move(v)) : NativeResult(std::move(v));
}

NativeResult jar_has(const CallContext &ctx, CallArgs a) {
  // A lone argument is a name, handled just like cookie_has with one argument at the run's URL.
  if (a.size() == 1)
    return cookie_has(ctx, a);
  auto list = list_for(jar(ctx), arg_text(a, 0));
  Dynamic v = Dynamic::from_bool(first_named(list, arg_text(a, 1)) != nullptr);
  return a.size() > 2 ? node_callback(ctx, *a[2], std::move(v)) : NativeResult(std::move(v));
}

NativeResult jar_all(const CallContext &ctx, CallArgs a) {
  std::string url = a.empty() ? run_url(ctx) : std::string(arg_text(a, 0));
  Dynamic v = objects(list_for(jar(ctx), url), false);
  return a.size() > 1 ? node_callback(ctx, *a[1], std::move(v)) : NativeResult(std::move(v));
}

NativeResult jar_set(const CallContext &ctx, CallArgs a) {
  // Two arguments are a name and a value for the run's URL. From three on, the first is the URL,
  // and the fourth is a callback that runs after the cookie is stored.
  if (a.size() == 2) {
    set_cookie_from_pair(jar(ctx), run_url(ctx), arg_text(a, 0), *a[1]);
    return unit_result();
  }
  set_cookie_from_pair(jar(ctx), arg_text(a, 0), arg_text(a, 1), *a[2]);
  return a.size() > 3 ? node_callback(ctx, *a[3], Dynamic()) : unit_result();
}

NativeResult jar_set_object(const CallContext &ctx, CallArgs a) {
  std::string url(arg_text(a, 0));
  if (a.size() == 2) {
    jar(ctx).with([&](CookieList &c) { cookie_object_to_set_cookie(c, url, *a[1]); });
    return unit_result();
  }
  // Three arguments have two readings, told apart by the kind of the last: a function makes it
  // (url, object, callback), anything else makes it (url, name, value).
  const Dynamic &third = read_through(*a[2]);
  if (third.is(Kind::fn_ptr)) {
    jar(ctx).with([&](CookieList &c) { cookie_object_to_set_cookie(c, url, *a[1]); });
    std::vector<Dynamic> args;
    // This callback is called with a single unit argument, and its own result is returned, so it
    // does not follow the (null, value) form of node_callback.
    args.emplace_back();
    return call_script_callback(ctx, third.as_fn_ptr(), std::move(args));
  }
  set_cookie_from_pair(jar(ctx), url, script_value_to_text(*a[1]), *a[2]);
  return unit_result();
}

NativeResult jar_set_many(const CallContext &ctx, CallArgs a) {
  std::string url = a.size() == 1 ? run_url(ctx) : std::string(arg_text(a, 0));
  // The list is the last argument before the callback, so its place depends on whether a URL was
  // given. The whole array is stored in a single with(), and entries that are not usable objects
  // are passed over one by one. A value that is not an array stores nothing, yet the callback
  // still runs.
  const Dynamic &list = read_through(*a[a.size() == 1 ? 0 : 1]);
  if (list.is(Kind::array))
    jar(ctx).with([&](CookieList &c) {
      for (const auto &e : list.as_array())
        cookie_object_to_set_cookie(c, url, e);
    });
  return a.size() > 2 ? node_callback(ctx, *a[2], Dynamic()) : unit_result();
}

NativeResult jar_delete(const CallContext &ctx, CallArgs a) {
  std::string name(arg_text(a, 0));
  // Matches by name alone, whatever the domain or path; jar_delete_at limits the removal to one
  // URL.
  jar(ctx).with(
      [&](CookieList &c) { std::erase_if(c, [&](const Cookie &k) { return k.name == name; }); });
  return unit_result();
}

NativeResult jar_delete_at(const CallContext &ctx, CallArgs a) {
  std::string url(arg_text(a, 0)), name(arg_text(a, 1));
  jar(ctx).with([&](CookieList &c) { remove_cookies_for_url(c, url, name); });
  return a.size() > 2 ? node_callback(ctx, *a[2], Dynamic()) : unit_result();
}

NativeResult jar_delete_all_at(const CallContext &ctx, CallArgs a) {
  std::string url(arg_text(a, 0));
  // Passing no name removes all cookies that match the URL, where jar_delete_at passes one.
  jar(ctx).with([&](CookieList &c) { remove_cookies_for_url(c, url, std::nullopt); });
  return a.size() > 1 ? node_callback(ctx, *a[1], Dynamic()) : unit_result();
}

NativeResult jar_delete_all(const CallContext &ctx, CallArgs a) {
  jar(ctx).with([](CookieList &c) { c.clear(); });
  return a.empty() ? unit_result() : node_callback(ctx, *a[0], Dynamic());
}

// A name has one row per accepted argument count, and the shared function tells the forms apart by
// a.size(); a new row therefore needs a matching branch in its function. Arguments listed as any
// arrive unchecked, so the functions test their kind themselves. With four arguments,
// cookie_jar_set_object goes to jar_set, because that form is always (url, name, value, callback).
constexpr scrivel::NativeFnDesc cookies_api_table[] = {
    {"cookie_get", cookie_get, V, 1, {T::string}},
    {"cookie_get", cookie_get, V, 2, {T::string, T::string}},
    {"cookie_has", cookie_has, V, 1, {T::string}},
    {"cookie_has", cookie_has, V, 2, {T::string, T::string}},
    {"cookie_all", cookie_all, V, 0, {}},
    {"cookie_one", cookie_one, V, 1, {T::string}},
    {"cookie_count", cookie_count, V, 0, {}},
    {"cookie_set", cookie_set, V, 2, {T::string, T::any}},
    {"cookie_add", cookie_set, V, 2, {T::string, T::any}},
    {"cookie_upsert", cookie_set, V, 2, {T::string, T::any}},
    {"cookie_delete", cookie_delete, V, 1, {T::string}},
    {"cookie_clear", cookie_clear, V, 0, {}},
    {"cookie_to_object", cookie_to_object, V, 0, {}},
    {"cookie_to_string", cookie_to_string, V, 0, {}},
    {"cookie_add_object", cookie_add_object, V, 1, {T::any}},
    {"cookie_upsert_object", cookie_add_object, V, 1, {T::any}},
    {"cookie_idx", cookie_idx, V, 1, {T::integer}},
    {"cookie_index_of", cookie_index_of, V, 1, {T::any}},
    {"cookie_each", cookie_walk<Walk::each>, V, 1, {T::fn_ptr}},
    {"cookie_find", cookie_walk<Walk::find>, V, 1, {T::fn_ptr}},
    {"cookie_filter", cookie_walk<Walk::filter>, V, 1, {T::fn_ptr}},
    {"cookie_map_values", cookie_walk<Walk::map>, V, 1, {T::fn_ptr}},
    {"cookie_reduce", cookie_reduce, V, 1, {T::fn_ptr}},
    {"cookie_reduce", cookie_reduce, V, 2, {T::fn_ptr, T::any}},
    {"cookie_jar_has", jar_has, V, 1, {T::string}},
    {"cookie_jar_get", jar_get, V, 1, {T::string}},
    {"cookie_jar_get", jar_get, V, 2, {T::string, T::string}},
    {"cookie_jar_get", jar_get, V, 3, {T::string, T::string, T::fn_ptr}},
    {"cookie_jar_get_value", jar_get_value_fn, V, 2, {T::string, T::string}},
    {"cookie_jar_get_value", jar_get_value_fn, V, 3, {T::string, T::string, T::fn_ptr}},
    {"cookie_jar_has", jar_has, V, 2, {T::string, T::string}},
    {"cookie_jar_has", jar_has, V, 3, {T::string, T::string, T::fn_ptr}},
    {"cookie_jar_all", jar_all, V, 0, {}},
    {"cookie_jar_all", jar_all, V, 1, {T::string}},
    {"cookie_jar_all", jar_all, V, 2, {T::string, T::fn_ptr}},
    {"cookie_jar_set", jar_set, V, 2, {T::string, T::any}},
    {"cookie_jar_set", jar_set, V, 3, {T::string, T::string, T::any}},
    {"cookie_jar_set", jar_set, V, 4, {T::string, T::string, T::any, T::fn_ptr}},
    {"cookie_jar_set_object", jar_set_object, V, 2, {T::string, T::any}},
    {"cookie_jar_set_object", jar_set_object, V, 3, {T::string, T::any, T::any}},
    {"cookie_jar_set_object", jar_set, V, 4, {T::string, T::string, T::any, T::fn_ptr}},
    {"cookie_jar_set_many", jar_set_many, V, 1, {T::any}},
    {"cookie_jar_set_many_at", jar_set_many, V, 2, {T::string, T::any}},
    {"cookie_jar_set_many_at", jar_set_many, V, 3, {T::string, T::any, T::fn_ptr}},
    {"cookie_jar_delete", jar_delete, V, 1, {T::string}},
    {"cookie_jar_delete_at", jar_delete_at, V, 2, {T::string, T::string}},
    {"cookie_jar_delete_at", jar_delete_at, V, 3, {T::string, T::string, T::fn_ptr}},
    {"cookie_jar_delete_all_at", jar_delete_all_at, V, 1, {T::string}},
    {"cookie_jar_delete_all_at", jar_delete_all_at, V, 2, {T::string, T::fn_ptr}},
    {"cookie_jar_delete_all", jar_delete_all, V, 0, {}},
    {"cookie_jar_delete_all", jar_delete_all, V, 1, {T::fn_ptr}},
};

} // namespace

// The span views the constexpr table, which has static storage, so it stays valid for as long as
// the program runs.
std::span<const scrivel::NativeFnDesc> cookie_functions() { return cookies_api_table; }

} // namespace selvor::script
