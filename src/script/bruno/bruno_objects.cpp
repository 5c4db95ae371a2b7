// `req` and `res` of Bruno scripts over the records they share with the host.
#include "script/bruno/bruno_objects.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "script/js/js_json.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/run/value_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace selvor::script::bruno {

using postman::bound_pm_method;
using postman::PmClass;
using postman::PmHandle;
using scrivel::Array;
using scrivel::CallContext;
using scrivel::ImmutableString;
using scrivel::Kind;
using scrivel::NativeResult;
using Args = std::vector<Dynamic>;

namespace {

// Presents one request record and one response record to scripts as objects that hold just a
// handle to the record. Reads lock the record and hand out copies, so a script changes it through
// the setter methods and not by editing a value it was given. Simple getters are answered by
// property(), which takes the lock itself, and therefore run before call_method locks. A response
// body is parsed when first read and then kept. Work that may run script code, such as toJSON, is
// done outside the lock.
Dynamic copy_map(const ScriptMap &m) { return Dynamic::from_map(m.clone()); }

// Builds a new array from cloned elements, so adding or replacing items in the result leaves the
// record's array as it was.
Dynamic copy_array(const Array &a) {
  Array out;
  for (const Dynamic &v : a)
    out.push_back(v.clone());
  return Dynamic::from_array(std::move(out));
}

// Options that are not a map, a missing key and a falsy value all count as off.
bool truthy_option(const Dynamic &options, std::string_view key) {
  const ScriptMap *m = map_of(options);
  const Dynamic *v = m ? m->find(key) : nullptr;
  return v && js_truthy_value(read_through(*v));
}

// The name is noted even if the header was not in the map, and once per exact spelling: deleting
// X-A twice leaves one note, deleting X-A and x-a leaves two.
void remove_header_exact(ScriptRequestState &r, const std::string &name) {
  r.headers.remove(name);
  if (std::find(r.removed_headers.begin(), r.removed_headers.end(), name) ==
      r.removed_headers.end())
    r.removed_headers.push_back(name);
}

// Fills :name segments from the path parameters: with id set to 42, /users/:id/posts becomes
// /users/42/posts. A URL that cannot be split gives an empty text. The caller holds the record's
// lock.
std::string path_with_params(const ScriptRequestState &r) {
  auto parts = url_split_parts(r.url);
  const std::string path = parts ? parts->path : "";
  std::string out;
  std::size_t at = 0;
  // Cuts at each slash and writes it back, so empty segments survive: /a//b/ comes out unchanged
  // when nothing is filled in.
  while (true) {
    const std::size_t slash = path.find('/', at);
    std::string seg = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (seg.starts_with(':')) {
      const std::string wanted = seg.substr(1);
      for (const Dynamic &item : r.path_params) {
        const ScriptMap *m = map_of(item);
        const Dynamic *n = m ? m->find("name") : nullptr;
        if (!n || !string_of(*n) || string_of(*n)->str() != wanted)
          continue;
        const Dynamic *enabled = m->find("enabled");
        const Dynamic *value = m->find("value");
        // Only a boolean false switches a parameter off; a missing flag or one of another type
        // leaves it on.
        const bool off =
            enabled && read_through(*enabled).is_bool() && !read_through(*enabled).as_bool();
        bool blank = !value || read_through(*value).is_unit() || is_js_null(*value);
        // Blank as Unicode has white space: a no-break space fills nothing either.
        if (!blank && string_of(*value))
          blank = is_blank(string_of(*value)->view());
        if (!off && !blank)
          seg = script_value_to_text(*value);
        // The first parameter with the wanted name decides. If it is off or blank the segment
        // stays as :id, and a later one of the same name is not tried.
        break;
      }
    }
    out += seg;
    if (slash == std::string::npos)
      break;
    out += '/';
    at = slash + 1;
  }
  return out;
}

// req, res and their header lists are classes inside a PmObject, not host types of their own:
// copies share the record either way, and scripts meet them as objects like every other.
class JsRequest final : public PmClass {
public:
  explicit JsRequest(RequestHandle r) : r_(std::move(r)) {}
  std::string_view class_name() const override { return "BrunoRequest"; }

  // Properties win over methods, and an unknown name reads as undefined instead of failing. The
  // header list receives the record handle itself, unlike the response's list, which gets a
  // snapshot.
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "headerList")
      return postman::pm_value(request_header_list(r_));
    if (auto v = property(name))
      return std::move(*v);
    if (std::find(methods().begin(), methods().end(), name) != methods().end())
      return bound_pm_method(self, name);
    return Dynamic();
  }

  // Returns nullopt for a name it does not handle, and also when setHeaders gets no map or
  // deleteHeaders no array. Setters fall through to the end and give undefined.
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &a) override {
    static const std::pair<std::string_view, std::string_view> getters[] = {
        {"getUrl", "url"},         {"getMethod", "method"}, {"getHeaders", "headers"},
        {"getTimeout", "timeout"}, {"getName", "name"},     {"getTags", "tags"}};
    // Must come before the lock below, because property() locks too. The optional is dereferenced
    // unchecked, so each second name in the table has to be one that property() knows.
    for (const auto &[m, p] : getters)
      if (name == m)
        return NativeResult(std::move(*property(p)));
    std::lock_guard hold(r_->lock);
    ScriptRequestState &r = *r_;
    if (name == "setUrl") {
      r.url = script_value_to_text(arg_or_undefined(a, 0));
    } else if (name == "setMethod") {
      r.method = script_value_to_text(arg_or_undefined(a, 0));
    } else if (name == "getHost" || name == "getQueryString") {
      // A URL that cannot be split gives an empty text for both names.
      auto parts = url_split_parts(r.url);
      return NativeResult(Dynamic::from_text(!parts              ? ""
                                             : name == "getHost" ? parts->host
                                                                 : parts->query));
    } else if (name == "getPath") {
      return NativeResult(Dynamic::from_text(path_with_params(r)));
    } else if (name == "setHeaders") {
      const ScriptMap *m = map_of(arg_or_undefined(a, 0));
      if (!m)
        return std::nullopt;
      // Replaces the whole map; headers absent from the argument are not kept.
      r.headers = m->clone();
    } else if (name == "deleteHeaders") {
      const Dynamic &list = arg_or_undefined(a, 0);
      if (!list.is(Kind::array))
        return std::nullopt;
      for (const Dynamic &n : list.as_array())
        remove_header_exact(r, script_value_to_text(n));
    } else if (name == "getHeader") {
      const Dynamic *v = r.headers.find(script_value_to_text(arg_or_undefined(a, 0)));
      return NativeResult(v ? v->clone() : Dynamic());
    } else if (name == "setHeader") {
      r.headers.set(ImmutableString(script_value_to_text(arg_or_undefined(a, 0))),
                    arg_or_undefined(a, 1).clone());
    } else if (name == "deleteHeader") {
      remove_header_exact(r, script_value_to_text(arg_or_undefined(a, 0)));
    } else if (name == "getBody") {
      if (a.size() >= 1 && truthy_option(arg_or_undefined(a, 0), "raw"))
        return NativeResult(r.body.clone());
      // The headers are looked at on each call, so an earlier setHeader can change whether the
      // script gets a parsed value or the stored one.
      return NativeResult(headers_say_json(r.headers) ? parse_body_if_json(r.body)
                                                      : r.body.clone());
    } else if (name == "setBody") {
      const Dynamic &v = arg_or_undefined(a, 0);
      const bool raw = a.size() >= 2 && truthy_option(arg_or_undefined(a, 1), "raw");
      r.body_changed = true;
      // With JSON headers an array or map is kept twice: as a value for the body property, and as
      // JSON text in body. In the other cases, raw included, both fields get a clone of the
      // argument. The headers count as they are now; setting them afterwards does not convert the
      // body.
      if (!raw && (v.is(Kind::array) || v.is(Kind::map)) && headers_say_json(r.headers)) {
        r.parsed_body = v.clone();
        r.body = Dynamic::from_text(script_value_to_json_text(v));
      } else {
        r.body = v.clone();
        r.parsed_body = v.clone();
      }
    } else if (name == "setMaxRedirects") {
      const Dynamic &v = arg_or_undefined(a, 0);
      // Anything but an integer, the text "5" included, clears the setting.
      r.max_redirects = v.is_int() ? std::optional<std::int64_t>(v.as_int()) : std::nullopt;
    } else if (name == "setTimeout") {
      r.timeout = arg_or_undefined(a, 0).clone();
    } else if (name == "getPathParams") {
      Array out;
      for (const Dynamic &item : r.path_params) {
        const ScriptMap *m = map_of(item);
        ScriptMap row;
        // Each row has these three keys, undefined where the parameter lacks one. Other keys, such
        // as enabled, are left out here, while the pathParams property copies the items whole.
        for (const char *k : {"name", "value", "type"}) {
          const Dynamic *v = m ? m->find(k) : nullptr;
          row.set(k, v ? v->clone() : Dynamic());
        }
        out.push_back(Dynamic::from_map(std::move(row)));
      }
      return NativeResult(Dynamic::from_array(std::move(out)));
    } else if (name == "getExecutionMode") {
      return NativeResult(Dynamic::from_text("runner"));
    } else if (name == "getAuthMode") {
      return NativeResult(Dynamic::from_text(auth_mode(r)));
    } else if (name == "disableParsingResponseJson") {
    } else if (name == "onFail") {
      // A function or a falsy value is taken (and never called); anything else is refused.
      const Dynamic &handler = read_through(arg_or_undefined(a, 0));
      if (!handler.is(Kind::fn_ptr) && js_truthy_value(handler))
        return NativeResult(std::unexpected(js_error(
            "Error: " + script_value_to_text(arg_or_undefined(a, 0)) + " is not a function")));
    } else {
      return std::nullopt;
    }
    return NativeResult(Dynamic());
  }

  // plain_map dereferences property() for each of these without a check, so a key added here needs
  // a branch there. pathParams and tags can be read as properties but are not listed.
  std::vector<std::string> own_keys() const override {
    return {"url", "method", "headers", "body", "timeout", "name"};
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    for (const auto &k : own_keys())
      m.set(ImmutableString(k), std::move(*property(k)));
    return Dynamic::from_map(std::move(m));
  }

  // get_property consults this list to decide which names yield a bound method. A method handled
  // in call_method but absent here would read as undefined when a script fetches it as a property.
  static const std::vector<std::string_view> &methods() {
    static const std::vector<std::string_view> names = {
        "getUrl",         "setUrl",           "getHost",     "getPath",
        "getQueryString", "getMethod",        "setMethod",   "getHeaders",
        "setHeaders",     "deleteHeaders",    "getHeader",   "setHeader",
        "deleteHeader",   "getBody",          "setBody",     "setMaxRedirects",
        "getTimeout",     "setTimeout",       "getName",     "getTags",
        "getPathParams",  "getExecutionMode", "getAuthMode", "disableParsingResponseJson",
        "onFail"};
    return names;
  }

private:
  // Copies the value while the lock is held; nullopt means there is no such property, which lets
  // get_property go on to the methods.
  std::optional<Dynamic> property(std::string_view name) const {
    std::lock_guard hold(r_->lock);
    const ScriptRequestState &r = *r_;
    if (name == "url")
      return Dynamic::from_text(r.url);
    if (name == "method")
      return Dynamic::from_text(r.method);
    if (name == "headers")
      return copy_map(r.headers);
    if (name == "timeout")
      return r.timeout.clone();
    if (name == "name")
      return Dynamic::from_text(r.name);
    if (name == "pathParams")
      return copy_array(r.path_params);
    if (name == "tags")
      return copy_array(r.tags);
    // This is the value as setBody left it, whereas getBody starts from body and the headers.
    if (name == "body")
      return r.parsed_body.clone();
    return std::nullopt;
  }
  // Works from the headers alone. The prefixes are case-sensitive, so "Bearer abc" gives bearer
  // and "bearer abc" does not. An Authorization of another kind, or one that is not text, falls
  // through to the X-WSSE test. The caller holds the lock.
  static std::string auth_mode(const ScriptRequestState &r) {
    if (const Dynamic *v = r.headers.find("Authorization"); v && string_of(*v)) {
      std::string_view t = string_of(*v)->view();
      if (t.size() >= 6 && t.starts_with("Bearer"))
        return "bearer";
      if (t.size() >= 5 && t.starts_with("Basic"))
        return "basic";
    }
    return r.headers.find("X-WSSE") ? "wsse" : "none";
  }
  RequestHandle r_;
};

// Looks the name up in lower case, as response headers are stored. A value that is not text, such
// as a list, counts as no length.
std::optional<std::uint64_t> content_length_of(const ScriptMap &headers) {
  const Dynamic *v = headers.find("content-length");
  if (!v || !string_of(*v))
    return std::nullopt;
  return content_length_number(string_of(*v)->view());
}

// The body text of a value as JSON.stringify writes it (undefined members left out); with a
// call context its toJSON methods run, so it is never called with the response lock held.
std::string text_of_data(const Dynamic &value, const CallContext *ctx) {
  const Dynamic &v = read_through(value);
  if (v.is_unit() || is_js_null(v))
    return "";
  // Text is returned as it is, without JSON quotes: abc counts 3 bytes, not 5.
  if (const ImmutableString *s = string_of(v))
    return s->str();
  std::string text;
  // A value that JSON cannot write gives an empty text, not a partial one.
  if (json_stringify_value(v, "", "", text, ctx) != JsonWrite::written)
    text.clear();
  return text;
}

// A copy of the response's `data` (what setBody gave, once it was called) or `body`.
Dynamic response_body(ScriptResponseState &r, bool data) {
  // The caller must hold the lock, since even a read may move the source, parse the text and store
  // the result. After setBody only data shows the new value; body goes on to the steps below.
  if (data && r.body_replaced)
    return r.data.clone();
  if (const ScriptMap *m = map_of(r.source)) {
    // A body of null or undefined is the map's; a text is parsed again below.
    const Dynamic *v = m->find("data");
    Dynamic given = v ? read_through(*v).clone() : Dynamic();
    // When the received text is at hand, it is queued for parsing and preferred to the value in
    // the map.
    if (r.raw_body && !given.is_unit() && !is_js_null(given))
      r.unparsed_body = *r.raw_body;
    else
      r.body = std::move(given);
    // Clearing the source makes this step run once; later calls find the outcome in body or
    // unparsed_body.
    r.source = Dynamic();
  }
  if (r.unparsed_body) {
    // The response's, not the run's own value. A leading byte-order mark is no part of the
    // JSON; a body that is not JSON stays the text as received.
    const scrivel::ValueMeterScope unmetered(nullptr);
    std::string_view text = r.unparsed_body->view();
    if (text.starts_with("\xEF\xBB\xBF"))
      text.remove_prefix(3);
    auto parsed = parse_json_to_script(text, true);
    r.body = parsed ? std::move(*parsed) : Dynamic::from_string(*r.unparsed_body);
    // Marks the parsing as done, so later reads clone the stored body instead of parsing again.
    r.unparsed_body.reset();
  }
  return r.body.clone();
}

// Shares the response record through its handle. Its const readers can still change the record,
// because the first read of the body resolves and stores it, so they need the lock as much as the
// setter does.
class JsResponse final : public PmClass {
public:
  explicit JsResponse(ResponseHandle r) : r_(std::move(r)) {}
  std::string_view class_name() const override { return "BrunoResponse"; }

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "headerList") {
      // The header list gets cloned entries, so it does not follow later changes to the record.
      std::vector<std::pair<std::string, Dynamic>> snapshot;
      std::lock_guard hold(r_->lock);
      for (const auto &e : r_->headers.entries())
        snapshot.emplace_back(e.key.str(), e.value.clone());
      return postman::pm_value(response_header_list(std::move(snapshot)));
    }
    if (auto v = property(name))
      return std::move(*v);
    // These names mirror what call_method handles; the two have to be kept in step for a method to
    // be readable as a property.
    for (std::string_view m : {"getStatus", "getStatusText", "getHeader", "getHeaders", "getBody",
                               "getResponseTime", "getUrl", "getSize", "getDataBuffer", "setBody"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    static const std::pair<std::string_view, std::string_view> getters[] = {
        {"getStatus", "status"},   {"getStatusText", "statusText"},
        {"getHeaders", "headers"}, {"getBody", "data"},
        {"getUrl", "url"},         {"getResponseTime", "responseTime"}};
    // Runs before any lock is taken here, as property() takes its own. getBody maps to data and
    // not body, so it returns what setBody stored.
    for (const auto &[m, p] : getters)
      if (name == m)
        return NativeResult(std::move(*property(p)));
    if (name == "getSize")
      return NativeResult(size(ctx));
    if (name == "setBody") {
      const std::string text = text_of_data(arg_or_undefined(a, 0), &ctx);
      std::lock_guard hold(r_->lock);
      // The text is replaced along with the value, so getSize, getDataBuffer and text follow the
      // new body. For a map with a = 1 the text is {"a":1}, and getSize reports a body of 7.
      r_->raw_body = text;
      r_->data = arg_or_undefined(a, 0).clone();
      r_->body_replaced = true;
      return NativeResult(Dynamic());
    }
    std::lock_guard hold(r_->lock);
    ScriptResponseState &r = *r_;
    if (name == "getHeader") {
      // A name that is not text, or a response without headers, gives null; a header that is
      // merely not there gives undefined.
      const ImmutableString *n = string_of(arg_or_undefined(a, 0));
      if (!n || !r.headers_present)
        return NativeResult(js_null());
      // The names are stored lower-cased the way the host folds them (ASCII letters; header
      // names are ASCII tokens), so the lookup folds the same way.
      const Dynamic *v = r.headers.find(ascii_lower(n->str()));
      return NativeResult(v ? v->clone() : Dynamic());
    }
    if (name == "getDataBuffer") {
      if (!r.raw_body)
        return NativeResult(js_null());
      Array bytes;
      // The unsigned type keeps bytes from 0x80 up in the range 128 to 255 instead of turning them
      // negative.
      for (unsigned char c : r.raw_body->view())
        bytes.push_back(Dynamic::from_int(c));
      return NativeResult(Dynamic::from_array(std::move(bytes)));
    }
    return std::nullopt;
  }

  // Each key must be known to property(), as plain_map dereferences the result unchecked. The list
  // has body but not data, so a plain copy does not show what setBody gave as its value.
  std::vector<std::string> own_keys() const override {
    return {"status", "statusText", "headers", "body", "responseTime"};
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    for (const auto &k : own_keys())
      m.set(ImmutableString(k), std::move(*property(k)));
    return Dynamic::from_map(std::move(m));
  }

private:
  // Takes the lock for the whole lookup, which response_body relies on. No caller may hold it
  // already.
  std::optional<Dynamic> property(std::string_view name) const {
    std::lock_guard hold(r_->lock);
    ScriptResponseState &r = *r_;
    if (name == "status")
      return r.status.clone();
    if (name == "statusText")
      return r.status_text.clone();
    if (name == "headers")
      return r.headers_present ? copy_map(r.headers) : js_null();
    if (name == "body" || name == "data")
      return response_body(r, name == "data");
    if (name == "responseTime")
      return r.response_time.clone();
    if (name == "url")
      return r.url.clone();
    // Bytes that are not valid UTF-8 are replaced, so the text can differ from what getDataBuffer
    // returns; no raw body gives an empty text.
    if (name == "text")
      return Dynamic::from_text(r.raw_body ? url::utf8_lossy(r.raw_body->view()) : "");
    return std::nullopt;
  }
  // Measures the header block as rebuilt text. Status 200 OK with the single header a: b gives 17
  // + 6 + 2 = 25 bytes, and a 5-byte body makes the total 30. The body size comes from the raw
  // text, else from Content-Length, else from writing out the data.
  Dynamic size(const CallContext &ctx) const {
    std::optional<std::uint64_t> body;
    std::string head;
    Dynamic data;
    {
      // The lock covers just this block. The data is cloned inside it and turned into text after
      // it, when toJSON methods may run.
      std::lock_guard hold(r_->lock);
      ScriptResponseState &r = *r_;
      if (r.raw_body)
        body = r.raw_body->size();
      else if (auto n = content_length_of(r.headers))
        body = *n;
      else
        data = response_body(r, true);
      head = "HTTP/1.1 " + js_display_scalar(r.status) + " " + js_display_scalar(r.status_text) +
             "\r\n";
      // A header held as a list (set-cookie) was received once per element.
      for (const auto &e : r.headers.entries()) {
        const Dynamic &v = read_through(e.value);
        if (v.is(Kind::array))
          for (const Dynamic &one : v.as_array())
            head += e.key.str() + ": " + js_display_scalar(one) + "\r\n";
        else
          head += e.key.str() + ": " + js_display_scalar(v) + "\r\n";
      }
      head += "\r\n";
    }
    // Still empty only if neither the raw text nor a Content-Length gave a size, in which case
    // data was filled above.
    if (!body)
      body = text_of_data(data, &ctx).size();
    ScriptMap m;
    // A Content-Length beyond what a script integer holds shows as the largest one, not as a
    // negative count.
    constexpr std::uint64_t most = std::numeric_limits<std::int64_t>::max();
    auto count = [&](std::uint64_t n) {
      return Dynamic::from_int(static_cast<std::int64_t>(std::min(n, most)));
    };
    m.set("header", count(head.size()));
    m.set("body", count(*body));
    // Compares by subtraction because the sum itself could wrap around: a body of 2^64 - 1 plus 25
    // header bytes would come out as 24. Such totals show as the largest script integer.
    m.set("total", count(*body > most - head.size() ? most : head.size() + *body));
    return Dynamic::from_map(std::move(m));
  }
  ResponseHandle r_;
};

} // namespace

// Accepts decimal digits with optional surrounding white space and one leading plus: " +42 " gives
// 42. An empty text, -1, ++4 and "1, 2" give nullopt.
std::optional<std::uint64_t> content_length_number(std::string_view text) {
  std::string_view t = trim_ascii(text, " \t\r\n\f\v");
  // std::from_chars takes no plus sign, so it is removed first.
  if (t.starts_with('+'))
    t.remove_prefix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // After the digit check, what can still fail is the range: a number above 2^64 - 1 gives
  // nullopt. One between 2^63 and that limit is returned, and size() caps it.
  if (ec != std::errc() || end != t.data() + t.size())
    return std::nullopt;
  return n;
}

// Each call makes a new script object over the record it is given; two objects made from one
// handle see each other's changes.
Dynamic request_value(RequestHandle record) {
  return postman::pm_value(std::make_shared<JsRequest>(std::move(record)));
}

// As with the request, the new object keeps the handle and copies nothing out of the record.
Dynamic response_value(ResponseHandle record) {
  return postman::pm_value(std::make_shared<JsResponse>(std::move(record)));
}

} // namespace selvor::script::bruno
