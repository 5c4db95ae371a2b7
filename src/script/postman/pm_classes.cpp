/*
 * Builds the `pm` object tree that a Postman script works on and reads back what the script
 * changed. build_pm_root fills a Postman root with the run's inputs, and the root turns most of
 * them into objects when a script first reads them. Script access goes through the PmClass hooks:
 * get_property answers a value or a bound method, and call_method carries the method out, often
 * through a native function called by name. Request keeps the texts it began with beside its live
 * parts, so that record_pm_request_changes passes on what differs. Response reads its body as JSON
 * through a PmJsonBody that may be shared with its creator, so one parse can serve several
 * scripts.
 */
#include "script/postman/pm_classes.h"

#include "base/try.h"
#include "domain/auth/simple_auth.h"
#include "domain/cookie/cookie_match.h"
#include "domain/json/reader.h"
#include "domain/response/reason_phrase.h"
#include "domain/text/ascii.h"
#include "domain/text/base64.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/url.h"
#include "script/chai/chai_runtime.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/moment/date_text.h"
#include "script/native_flags.h"
#include "script/postman/call_args.h"
#include "script/postman/pm_list.h"
#include "script/postman/pm_request_body.h"
#include "script/postman/pm_require.h"
#include "script/postman/pm_sdk.h"
#include "script/postman/pm_send_request.h"
#include "script/postman/pm_small_objects.h"
#include "script/postman/pm_url.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/script_objects.h"
#include "script/run/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace selvor::script::postman {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::Kind;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::V;

using Args = std::vector<Dynamic>;

// Past the end this gives a shared empty Dynamic, so a missing argument and one passed as
// undefined look the same to callers. The reference leads into the vector or to that static, so it
// must not be kept longer than the arguments.
const Dynamic &arg(const Args &a, std::size_t i) {
  static const Dynamic none;
  return i < a.size() ? a[i] : none;
}

// A missing argument is turned into text the way undefined is, not refused, so a get() without a
// name still asks the host for a variable.
std::string text_arg(const Args &a, std::size_t i) { return js_string_of(arg(a, i)); }

// set(name, value, type): the value as the type names it ("string", "number", "boolean",
// "object", "array"; the type also as the "type" member of a map), else as it is.
Dynamic typed_value(const Args &a) {
  const Dynamic &value = arg(a, 1);
  const Dynamic &t = read_through(arg(a, 2));
  std::string type;
  if (t.is_string())
    type = t.as_string().str();
  else if (const ScriptMap *m = t.is(Kind::map) ? &t.as_map() : nullptr)
    if (const Dynamic *member = m->find("type"); member && read_through(*member).is_string())
      type = read_through(*member).as_string().str();
  // Lower-cased so that "Number" and "number" choose the same branch. A type that is neither a
  // text nor a map with a text "type" leaves this empty, matches no branch and ends at the plain
  // copy.
  type = ascii_lower(type);
  if (type == "string")
    return Dynamic::from_text(js_string_of(value));
  if (type == "number") {
    const double d = js_number_of(value);
    // A whole number below 9e15 becomes an integer: "42" is stored as the int 42, while 4.5, NaN
    // and 1e16 stay floats. The bound keeps the cast inside int64 and below 2^53 (about 9.007e15),
    // up to which a double holds each integer exactly.
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9e15)
      return Dynamic::from_int(static_cast<std::int64_t>(d));
    return Dynamic::from_float(d);
  }
  if (type == "boolean")
    return Dynamic::from_bool(js_truthy_value(read_through(value)));
  // A text given with the type "object" or "array" skips this branch and is stored as it is;
  // writing it as JSON again would wrap it in a second pair of quotes. Another value becomes its
  // JSON text, with "null" for one that has none.
  if ((type == "object" || type == "array") && !read_through(value).is_string()) {
    std::string text = script_value_to_json_text(read_through(value));
    return Dynamic::from_text(text.empty() ? std::string("null") : std::move(text));
  }
  return value.clone();
}

// Empty text covers three cases: m is no map, the key is missing, or its value reads as empty. The
// Request constructor leans on this when it is given an empty Dynamic and has to end up with no
// url, method or body.
std::string map_text(const Dynamic &m, std::string_view key) {
  const ScriptMap *map = map_of(m);
  const Dynamic *v = map ? map->find(key) : nullptr;
  return v ? script_value_to_text(*v) : std::string();
}

// ----- variable scopes

// The host's variable functions of one tier.
struct TierFunctions {
  // json: the variables the JSON form lists (pm.variables: the request's own only).
  std::string_view get, set, has, unset, clear, object;
  // Empty for a tier whose JSON form lists the same variables as `object`; listings() then falls
  // back to that function.
  std::string_view json = {};
};

// One class serves all tiers, which differ just in the native names held in f_. It keeps no
// variables of its own: each read and write goes to the host, so nothing here can go stale.
class VariableScope final : public PmClass {
public:
  explicit VariableScope(TierFunctions f, std::optional<std::string> name = std::nullopt)
      : f_(f), name_(std::move(name)) {}
  std::string_view class_name() const override { return "VariableScope"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "set", "has", "unset", "clear", "toObject", "replaceIn"})
      if (name == m)
        return bound_pm_method(self, name);
    for (std::string_view m : scope_listing_names)
      if (name == m)
        return bound_pm_method(self, name);
    if (name == "mutations")
      return pm_value(new_mutation_tracker(mutations_));
    if (name == "name" && name_)
      return Dynamic::from_text(*name_);
    // Tried after the fixed names; it answers `id` and `values`. A variable is not readable as a
    // property: its name falls through to undefined, and scripts have to use get().
    if (auto r = scope_property(listings(ctx), name))
      return std::move(*r);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    // Runs a native by name. For a function the tier does not have it answers nullopt, the same
    // answer an unknown method name gets at the end of call_method.
    auto call = [&](std::string_view fn, Args args) -> std::optional<NativeResult> {
      if (fn.empty())
        return std::nullopt;
      return call_native(ctx, fn, std::move(args));
    };
    // The shared listing methods come first. syncVariablesFrom among them calls back into this
    // method with "set" for each entry; since "set" is no listing name, that inner call passes
    // through here and reaches the branch below.
    if (auto r = scope_listing_method(ctx, self, name, a, listings(ctx)))
      return r;
    if (name == "get") {
      auto r = call(f_.get, one(Dynamic::from_text(text_arg(a, 0))));
      // An absent variable reads as undefined, whatever the tier's own reading.
      if (r && *r && !f_.has.empty()) {
        // Asked only when the first call succeeded and the tier has a `has` function. A plain
        // false turns the result into undefined; a failed or non-boolean answer leaves the first
        // reading in force.
        auto present = call_native(ctx, f_.has, one(Dynamic::from_text(text_arg(a, 0))));
        if (present && read_through(*present).is_bool() && !read_through(*present).as_bool())
          return NativeResult(Dynamic());
      }
      return r;
    }
    if (name == "set") {
      // The type argument is applied before the store, so set("n", "42", "number") hands the host
      // the integer 42. The counter moves only after the store succeeded, and a failed store
      // passes its error to the script.
      auto r = call(f_.set, two(Dynamic::from_text(text_arg(a, 0)), typed_value(a)));
      if (r && *r) {
        ++*mutations_;
        return NativeResult(Dynamic());
      }
      return r;
    }
    if (name == "has")
      return call(f_.has, one(Dynamic::from_text(text_arg(a, 0))));
    if (name == "unset") {
      auto r = call(f_.unset, one(Dynamic::from_text(text_arg(a, 0))));
      if (r && *r) {
        ++*mutations_;
        return NativeResult(Dynamic());
      }
      return r;
    }
    if (name == "clear") {
      auto r = call(f_.clear, {});
      if (r && *r)
        return NativeResult(Dynamic());
      return r;
    }
    if (name == "toObject")
      return call(f_.object, {});
    if (name == "replaceIn") {
      // A value that is no text has nothing to fill: it comes back as it is.
      if (!read_through(arg(a, 0)).is_string())
        return NativeResult(read_through(arg(a, 0)).clone());
      return call_native(ctx, "replace_in", one(Dynamic::from_text(text_arg(a, 0))));
    }
    return std::nullopt;
  }

private:
  ScopeListings listings(const CallContext &ctx) const {
    // The id, then the listing scripts receive, then the one behind `values` and toJSON. The two
    // listings differ for pm.variables, which lists vars_object in the first and the request's own
    // variables in the second. The lambdas hold ctx by reference, so the result has to be used
    // within the call that made it.
    return {&id_, [&ctx, this] { return call_native(ctx, f_.object, {}); },
            [&ctx, this] { return call_native(ctx, f_.json.empty() ? f_.object : f_.json, {}); }};
  }
  // Holds views, not texts, so the names must outlive the scope. The string literals in
  // Postman::member do.
  TierFunctions f_;
  std::optional<std::string> name_;
  LazyUuid id_;
  // A shared pointer, because the object behind `mutations` is made from it too and a script may
  // keep that object after the scope is gone.
  std::shared_ptr<std::uint64_t> mutations_ = std::make_shared<std::uint64_t>(0);
};

// Keeps order and duplicates. An element that is no map still yields a pair, of two empty texts,
// so the result has as many entries as the array. The Response constructor needs that to match
// header i with row i.
HeaderRows rows_of(const Dynamic &map_value, std::string_view key) {
  HeaderRows out;
  const ScriptMap *m = map_of(map_value);
  const Dynamic *rows = m ? m->find(key) : nullptr;
  if (!rows || !read_through(*rows).is(Kind::array))
    return out;
  for (const Dynamic &r : read_through(*rows).as_array())
    out.emplace_back(map_text(r, "key"), map_text(r, "value"));
  return out;
}

// ----- url

// ----- request

Dynamic key_value_rows(const std::vector<KeyValue> &rows, bool with_disabled) {
  // with_disabled decides whether a disabled row is marked, not whether it is listed: it appears
  // either way. An enabled row gets no `disabled` member, so a missing one means enabled.
  Array out;
  for (const KeyValue &r : rows) {
    ScriptMap m;
    m.set("key", Dynamic::from_text(r.key));
    m.set("value", Dynamic::from_text(r.value));
    if (with_disabled && !r.enabled)
      m.set("disabled", Dynamic::from_bool(true));
    out.push_back(Dynamic::from_map(std::move(m)));
  }
  return Dynamic::from_array(std::move(out));
}

// After the send, newman's request holds the header its auth added, in place of a header of
// the request's own of that name.
std::vector<KeyValue> headers_with_auth(const RequestState &state) {
  auto header = auth_header(state.auth);
  if (!header)
    return state.headers;
  std::vector<KeyValue> rows;
  // Only enabled rows give way to the auth's header; a disabled one of that name was not sent and
  // stays listed. An enabled "authorization" row is dropped for an auth header "Authorization",
  // since names are compared without letter case. The auth's row then goes last.
  for (const KeyValue &r : state.headers)
    if (!r.enabled || !iequals_ascii(trim_name(r.key), header->key))
      rows.push_back(r);
  rows.push_back(std::move(*header));
  return rows;
}

// What the body spec of a request's own mode is; undefined for no body (an empty raw text, a
// file). An empty body of a chosen format (JSON, XML) is still a body, as newman keeps a
// collection's empty raw body for a before-request script to fill.
Dynamic body_spec_of(const RequestState &state) {
  // The result takes one of three shapes that Request::start_body can read: undefined for no body,
  // a bare text for a raw body without options, or a map with `mode` and one member named after
  // that mode.
  ScriptMap spec;
  switch (state.body_mode) {
  case BodyMode::raw: {
    // A JSON or XML body carries its language, as the collection's options give it; a text
    // one is read as a body with no options, which is how most collections hold it.
    if (state.raw_format != RawFormat::json && state.raw_format != RawFormat::xml)
      return state.body.empty() ? Dynamic() : Dynamic::from_text(state.body);
    ScriptMap language;
    language.set("language", Dynamic::from_text(enum_text(state.raw_format)));
    ScriptMap options;
    options.set("raw", Dynamic::from_map(std::move(language)));
    spec.set("mode", Dynamic::from_text("raw"));
    spec.set("raw", Dynamic::from_text(state.body));
    spec.set("options", Dynamic::from_map(std::move(options)));
    break;
  }
  case BodyMode::form_url_encoded:
    spec.set("mode", Dynamic::from_text("urlencoded"));
    spec.set("urlencoded", key_value_rows(state.form_params, true));
    break;
  case BodyMode::multipart_form: {
    // The parts are copied into KeyValue rows so that key_value_rows can write both kinds of form.
    // Each is set as enabled and the mark is switched off, so a form-data row carries a key and a
    // value only.
    std::vector<KeyValue> rows;
    rows.reserve(state.multipart_params.size());
    for (const MultipartParam &p : state.multipart_params)
      rows.push_back(KeyValue{p.key, p.value, {}, true});
    spec.set("mode", Dynamic::from_text("formdata"));
    spec.set("formdata", key_value_rows(rows, false));
    break;
  }
  case BodyMode::graph_ql: {
    ScriptMap graphql;
    graphql.set("query", Dynamic::from_text(state.graphql.query));
    graphql.set("variables", Dynamic::from_text(state.graphql.variables));
    spec.set("mode", Dynamic::from_text("graphql"));
    spec.set("graphql", Dynamic::from_map(std::move(graphql)));
    break;
  }
  case BodyMode::binary_file:
    return Dynamic();
  }
  return Dynamic::from_map(std::move(spec));
}

// The request a script sees. It is built in two stages: the constructor reads a map, then the
// start_ methods and add_sent_headers put in what the map cannot carry. Each of these renews the
// matching initial_ value, because otherwise its own work would be reported by record_changes as
// an edit of the script.
class Request final : public PmClass {
public:
  // A detached request (the SDK's new Request, a clone) is never read back into the send.
  Request(const Dynamic &req, bool detached = false)
      : headers_(std::make_shared<PmList>(PmListKind::header)), detached_(detached) {
    // An empty Dynamic is a valid source: map_text gives empty texts for it. clone() and
    // new_pm_request_from_spec start that way and fill in the parts afterwards.
    url_ = pm_value(new_url_from_text(map_text(req, "url")));
    method_ = Dynamic::from_text(map_text(req, "method"));
    for (const auto &[k, v] : rows_of(req, "headerRows"))
      headers_->append_item(make_key_value_item(k, v));
    if (const std::string body = map_text(req, "body"); !body.empty())
      body_ = pm_value(new_request_body(nullptr, Dynamic::from_text(body)));
    // The starting values are read back from the finished objects, not taken from the source map.
    // Both sides of the later comparison have then gone through the same parsing and writing, so a
    // URL that is merely written differently does not count as changed.
    initial_url_ = js_string_of(url_);
    initial_method_ = js_string_of(method_);
    initial_body_ = body_text();
    initial_headers_ = header_rows();
  }
  std::string_view class_name() const override { return "Request"; }
  bool detached() const { return detached_; }
  // What the SDK's new Request builds: another Request shares its body object but not its
  // auth; a map gives each part it names, the method upper-cased and GET without one.
  void fill_from_spec(const CallContext &ctx, const Dynamic &given) {
    const Dynamic &spec = read_through(given);
    // Set before anything else, so that a spec of plain text, or a map without a method, ends up
    // with it. Another Request overwrites it below.
    method_ = Dynamic::from_text("GET");
    if (string_of(spec)) {
      set_url(ctx, spec);
      return;
    }
    if (auto other = std::dynamic_pointer_cast<Request>(as_pm_object(spec))) {
      // The URL goes through its text and the headers through copies(), so that later edits of
      // these parts in one Request do not show in the other.
      set_url(ctx, Dynamic::from_text(js_string_of(other->url_)));
      method_ = other->method_.clone();
      headers_->populate(Dynamic::from_array(other->headers_->copies()));
      body_ = other->body_.clone();
      return;
    }
    if (auto url = spec_field(&ctx, spec, "url"))
      set_url(ctx, *url);
    if (auto method = spec_field(&ctx, spec, "method"); method && !is_js_nullish(*method))
      method_ = Dynamic::from_text(ascii_upper(js_string_of(*method)));
    if (auto header = spec_field(&ctx, spec, "header"); header && js_truthy_value(*header))
      headers_->populate(*header);
    if (auto body = spec_field(&ctx, spec, "body"))
      body_ = pm_value(new_request_body(&ctx, *body));
    if (auto auth = spec_field(&ctx, spec, "auth"); auth && js_truthy_value(*auth))
      auth_ = std::move(*auth);
  }
  // The request's own header rows, the disabled ones listed too and marked so, as Postman lists
  // them; rows without a name are no headers.
  void start_headers(const std::vector<KeyValue> &rows) {
    // A new list, so the rows that the constructor took from headerRows are dropped and not
    // doubled. It also means that this must run before a script can hold the old list.
    headers_ = std::make_shared<PmList>(PmListKind::header);
    for (const KeyValue &r : rows)
      if (!trim_name(r.key).empty())
        headers_->append_item(make_key_value_item(r.key, r.value, !r.enabled));
    initial_headers_ = header_rows();
  }
  // The request's path variable rows as the Url's variables, the disabled ones marked so. The
  // URL text keeps the values the send put in (encoded so that a value cannot add a segment),
  // so the list does not change what the Url writes.
  void start_path_variables(const std::vector<KeyValue> &rows) {
    // With no rows, or with something other than a Url in url_, nothing changes and the starting
    // URL text stands.
    auto url = std::dynamic_pointer_cast<Url>(as_pm_object(url_));
    if (rows.empty() || !url)
      return;
    auto list = std::make_shared<PmList>(PmListKind::param);
    for (const KeyValue &r : rows)
      list->append_item(make_key_value_item(r.key, r.value, !r.enabled));
    url->replace_variables(list);
    initial_url_ = js_string_of(url_);
  }
  // The body of the mode the request sends: a request keeps every mode's body side by side.
  void start_body(const Dynamic &spec) {
    // An undefined spec also removes a body that the constructor read from the map. body_spec_of
    // gives undefined for a file, so pm.request.body is undefined in that mode whatever the map
    // said.
    body_ = spec.is_unit() ? Dynamic() : pm_value(new_request_body(nullptr, spec));
    initial_body_ = body_text();
  }

  // After the response the list also holds the headers the send added, marked as the
  // system's, in the order sent; a header the request's own rows name is not listed twice.
  void add_sent_headers(const std::vector<HeaderPair> &sent) {
    // A copy, taken before the loop adds anything. Sent headers are thus compared with the
    // request's own rows and not with each other, so a header that was sent twice is listed twice.
    // A disabled own row does not count as named, as header_rows() leaves it out.
    const HeaderRows own = header_rows();
    for (const HeaderPair &h : sent) {
      if (std::ranges::any_of(own,
                              [&](const auto &row) { return iequals_ascii(row.first, h.name); }))
        continue;
      ScriptMap m;
      m.reserve(3);
      m.set("key", Dynamic::from_text(h.name));
      m.set("value", Dynamic::from_text(h.value));
      m.set("system", Dynamic::from_bool(true));
      headers_->append_item(Dynamic::from_map(std::move(m)));
    }
    initial_headers_ = header_rows();
  }

  // The header list as rows, disabled items left out.
  const HeaderRows &header_rows() const {
    // Rebuilds the rows on every call into one shared cache and returns a reference to it. The
    // next call rewrites what that reference shows, so a caller that needs the old rows, as
    // add_sent_headers does, has to copy them first.
    rows_cache_.clear();
    for (const Dynamic &item : headers_->items())
      if (!item_disabled(item)) {
        const Dynamic *k = item_field(item, "key");
        const Dynamic *v = item_field(item, "value");
        rows_cache_.emplace_back(k ? js_string_of(*k) : "", v ? script_value_to_text(*v) : "");
      }
    return rows_cache_;
  }

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "url")
      return url_.clone();
    if (name == "method")
      return method_.clone();
    // The list itself is handed out, so a script that adds or removes a header through it changes
    // this request, and record_changes finds the difference later.
    if (name == "headers")
      return pm_value(headers_);
    if (name == "body")
      return body_.clone();
    if (name == "auth")
      return auth_.clone();
    if (name == "to")
      return new_assertion(pm_value(self));
    for (std::string_view m : request_methods)
      if (name == m)
        return bound_pm_method(self, name);
    // Members a script added come last. One that is named like a method, say `clone`, is stored by
    // set_property but never read back, because the loop above answers with the method first.
    if (const Dynamic *v = extra_.find(name))
      return v->clone();
    return Dynamic();
  }

  NativeResult set_property(const CallContext &ctx, const PmHandle &, std::string_view name,
                            Dynamic value) override {
    // A url is turned into a Url and a body goes through set_body, while method and auth are kept
    // as given. Assigning to headers is ignored without an error, so a list object handed out
    // earlier stays the one in use.
    if (name == "url")
      set_url(ctx, value);
    else if (name == "method")
      method_ = std::move(value);
    else if (name == "auth")
      auth_ = std::move(value);
    else if (name == "body")
      set_body(ctx, value);
    else if (name != "headers")
      extra_.set(scrivel::ImmutableString(name), std::move(value));
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    const Dynamic &a0 = arg(a, 0).is_unit() ? arg(a, 0) : read_through(arg(a, 0));
    if (name == "addHeader") {
      headers_->add(a0);
      return NativeResult(Dynamic());
    }
    if (name == "removeHeader") {
      // Takes a name or a header map with a `key`. Every row of that name goes, and an empty name
      // removes nothing. Letter case counts unless the second argument has a truthy ignoreCase:
      // removing "accept" leaves "Accept" in place.
      std::string key;
      if (string_of(a0))
        key = script_value_to_text(a0);
      else if (const Dynamic *k = item_field(a0, "key"))
        key = js_string_of(*k);
      const Dynamic *ignore = item_field(arg(a, 1), "ignoreCase");
      const bool fold = ignore && js_truthy_value(*ignore);
      if (!key.empty()) {
        Array kept;
        for (const Dynamic &item : headers_->items()) {
          const Dynamic *k = item_field(item, "key");
          const std::string text = k ? js_string_of(*k) : "";
          if (fold ? !iequals_ascii(text, key) : text != key)
            kept.push_back(read_through(item).clone());
        }
        // `kept` holds clones, so the rows to keep survive this clear and go back in their old
        // order.
        headers_->clear();
        for (Dynamic &item : kept)
          headers_->add(item);
      }
      return NativeResult(Dynamic());
    }
    if (name == "upsertHeader") {
      // Works on copies: the first row with an equal key gets the new value and the list is
      // refilled in the same order, so the row keeps its place and its other members. Keys are
      // compared with their letter case, so "accept" does not update "Accept" but is added as a
      // new row. A missing or falsy key does nothing.
      const Dynamic *key = item_field(a0, "key");
      if (!key || !js_truthy_value(*key))
        return NativeResult(Dynamic());
      const Dynamic *value = item_field(a0, "value");
      Array items = headers_->copies();
      for (Dynamic &item : items)
        if (const Dynamic *k = item_field(item, "key"); k && chai_deep_equal(*k, *key)) {
          writable_map_of(item)->set("value", value ? value->clone() : Dynamic());
          headers_->clear();
          for (Dynamic &i : items)
            headers_->add(i);
          return NativeResult(Dynamic());
        }
      headers_->add(a0);
      return NativeResult(Dynamic());
    }
    if (name == "getHeaders") {
      // Turns the options map into the positional flags that PmList::to_object takes, so the push
      // order below matters. ignoreCase is inverted for the second flag: with no options it is
      // undefined, and the flag becomes true.
      const auto option = [&](std::string_view k) {
        const Dynamic *v = item_field(arg(a, 0), k);
        return v ? v->clone() : Dynamic();
      };
      const Dynamic ignore = option("ignoreCase");
      Args flags;
      flags.push_back(option("enabled"));
      flags.push_back(Dynamic::from_bool(!js_truthy_value(ignore)));
      flags.push_back(option("multiValue"));
      flags.push_back(option("sanitizeKeys"));
      return NativeResult(headers_->to_object(flags));
    }
    if (name == "forEachHeader") {
      // Walks copies, so a callback that adds or removes headers does not disturb the loop. The
      // callback receives the item and this request, and its first error ends the walk and goes to
      // the script.
      for (Dynamic &item : headers_->copies()) {
        Args two_args;
        two_args.push_back(std::move(item));
        two_args.push_back(pm_value(self));
        auto r = call_list_callback(ctx, a0, std::move(two_args), "Request");
        if (!r)
          return NativeResult(std::move(r));
      }
      return NativeResult(Dynamic());
    }
    if (name == "addQueryParams" || name == "removeQueryParams") {
      // The query lives in the Url, so the call is handed on with its arguments unchanged.
      // record_changes still notices the edit, since it compares the URL's whole text.
      if (PmHandle url = as_pm_object(url_))
        return url->call_method(ctx, url, name, a);
      return NativeResult(Dynamic());
    }
    if (name == "authorizeUsing")
      return NativeResult(Dynamic());
    if (name == "update") {
      if (auto url = spec_field(&ctx, a0, "url"))
        set_url(ctx, *url);
      if (auto header = spec_field(&ctx, a0, "header"); header && js_truthy_value(*header)) {
        // Emptied first, so that the given headers replace the old ones. A spec without a header,
        // or with a falsy one, skips this block and leaves the list alone.
        headers_->clear();
        headers_->populate(*header);
      }
      // Three cases: a usable method is upper-cased, a null or undefined one becomes GET, and a
      // map that holds the member although spec_field gives nothing for it also resets to GET. A
      // map without the member leaves the method as it was.
      if (auto method = spec_field(&ctx, a0, "method"))
        method_ = Dynamic::from_text(is_js_nullish(*method) ? std::string("GET")
                                                            : ascii_upper(js_string_of(*method)));
      else if (const ScriptMap *m = map_of(a0); m && !is_js_null(a0) && m->find("method"))
        method_ = Dynamic::from_text("GET");
      if (auto body = spec_field(&ctx, a0, "body"))
        body_ = pm_value(new_request_body(&ctx, *body));
      return NativeResult(Dynamic());
    }
    if (name == "toJSON")
      return NativeResult(plain_map());
    if (name == "clone") {
      // Every part copied as it is: the headers with their disabled rows, the body in its own
      // mode (urlencoded stays urlencoded), the method and the auth.
      auto copy = std::make_shared<Request>(Dynamic(), true);
      copy->set_url(ctx, Dynamic::from_text(js_string_of(url_)));
      copy->method_ = Dynamic::from_text(ascii_upper(js_string_of(method_)));
      copy->headers_->populate(Dynamic::from_array(headers_->copies()));
      // The body is built anew from its plain map, so an edit of the clone's body leaves this
      // request's body alone. A new Request made from another Request shares the object instead.
      if (PmHandle body = as_pm_object(body_))
        copy->body_ = pm_value(new_request_body(&ctx, body->plain_map()));
      if (js_truthy_value(auth_))
        copy->auth_ = auth_.clone();
      return NativeResult(pm_value(copy));
    }
    if (name == "size")
      return NativeResult(size());
    return std::nullopt;
  }

  // Only the body depends on the state: it is listed when there is one. The auth and the members a
  // script added can be read by name but are not listed.
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys = {"url", "headers", "method"};
    if (!read_through(body_).is_unit())
      keys.push_back("body");
    return keys;
  }

  // What sendRequest sends for this request.
  Dynamic spec() const {
    ScriptMap m;
    m.set("url", Dynamic::from_text(js_string_of(url_)));
    m.set("method", Dynamic::from_text(js_string_of(method_)));
    Array header;
    // Goes through header_rows(), so disabled headers do not reach sendRequest.
    for (const auto &[k, v] : header_rows())
      header.push_back(make_key_value_item(k, v));
    m.set("header", Dynamic::from_array(std::move(header)));
    // A body keeps its mode, so that a urlencoded or form body goes with its content type.
    if (auto body = as_request_body(body_); body && body->mode() != "raw") {
      // Both branches leave out a body whose text form is empty, so the spec has a `body` member
      // only when there is something to send.
      if (!body_text().empty())
        m.set("body", body->plain_map());
    } else if (const std::string text = body_text(); !text.empty()) {
      ScriptMap b;
      b.set("mode", Dynamic::from_text("raw"));
      b.set("raw", Dynamic::from_text(text));
      m.set("body", Dynamic::from_map(std::move(b)));
    }
    return Dynamic::from_map(std::move(m));
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    // The Url's own map, as the SDK's toJSON gives it (url.host, url.path, url.query).
    PmHandle url = as_pm_object(url_);
    // A member that is no object falls back to its text, so `url` is set in either case.
    m.set("url", url ? url->plain_map() : Dynamic::from_text(js_string_of(url_)));
    // In the SDK's order: url, header, method, body.
    if (!headers_->items().empty())
      m.set("header", headers_->plain_map());
    m.set("method", method_.clone());
    if (PmHandle body = as_pm_object(body_))
      m.set("body", body->plain_map());
    if (!read_through(auth_).is_unit())
      m.set("auth", auth_.clone());
    return Dynamic::from_map(std::move(m));
  }

  // The changes the send takes from a before-request run.
  void record_changes(PendingRequestChanges &pending) const {
    if (detached_)
      return;
    // Each part is compared in the text form its starting value was taken in. An equal part leaves
    // its field in `pending` untouched, so assigning the method its old text counts as no change.
    const std::string url = js_string_of(url_);
    if (url != initial_url_)
      pending.url_with_query = url;
    if (const std::string method = js_string_of(method_); method != initial_method_)
      pending.method = method;
    // The list replaces the header rows only when the script changed it: rebuilt from an
    // unchanged list they would lose their descriptions.
    if (header_rows() != initial_headers_) {
      // The comparison saw enabled rows only, but once it differs all rows are passed on, with the
      // disabled ones marked. If a script disables the single row "A: 1", header_rows() becomes
      // empty, which differs, and the send receives that row with enabled false.
      std::vector<KeyValue> rows;
      for (const Dynamic &item : headers_->items()) {
        const Dynamic *k = item_field(item, "key");
        const Dynamic *v = item_field(item, "value");
        const Dynamic *d = item_field(item, "disabled");
        rows.push_back(KeyValue{k ? js_string_of(*k) : "",
                                v ? script_value_to_text(*v) : "",
                                {},
                                !(d && js_truthy_value(*d))});
      }
      pending.header_rows = std::move(rows);
    }
    if (auto body = as_request_body(body_); body && body->mode() == "raw")
      if (const std::string text = body->text_form(); text != initial_body_)
        pending.object_body = text;
  }

private:
  // The names get_property answers with a bound method. Each needs its branch in call_method, and
  // a new method has to be added in both places, with the array's size raised to fit.
  static constexpr std::array<std::string_view, 12> request_methods = {
      "update",       "authorizeUsing", "getHeaders",     "forEachHeader",     "addHeader",
      "removeHeader", "upsertHeader",   "addQueryParams", "removeQueryParams", "size",
      "toJSON",       "clone"};

  void set_url(const CallContext &ctx, const Dynamic &value) {
    // A Url is taken over as it is, and any other value is read into a new one. url_ therefore
    // holds a Url after each call, which size() and start_path_variables look for.
    if (std::dynamic_pointer_cast<Url>(as_pm_object(value))) {
      url_ = value.clone();
      return;
    }
    auto url = std::make_shared<Url>();
    url->fill(&ctx, value);
    url_ = pm_value(url);
  }
  void set_body(const CallContext &ctx, const Dynamic &value) {
    // An object is kept, undefined removes the body, and any other value, such as a text or a mode
    // map, is made into a new request body.
    if (as_pm_object(value))
      body_ = value.clone();
    else if (read_through(value).is_unit())
      body_ = Dynamic();
    else
      body_ = pm_value(new_request_body(&ctx, value));
  }
  std::string body_text() const {
    auto body = as_request_body(body_);
    return body ? body->text_form() : std::string();
  }
  Dynamic size() const {
    // A Content-Length header wins over the counted body if it is an integer or a text that is a
    // whole integer: "12" gives 12, while "12 kB" and an empty text fall back to the byte count of
    // the body text. `source` in the result tells which of the two was used.
    const Dynamic length = headers_->get(Dynamic::from_text("Content-Length"));
    std::optional<std::int64_t> body_size;
    if (read_through(length).is_int()) {
      body_size = read_through(length).as_int();
    } else if (!read_through(length).is_unit()) {
      const std::string text = js_string_of(length);
      std::int64_t n = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (ec == std::errc() && end == text.data() + text.size() && !text.empty())
        body_size = n;
    }
    const bool from_header = body_size.has_value();
    const std::int64_t body = body_size.value_or(static_cast<std::int64_t>(body_text().size()));
    std::string target;
    if (auto u = std::dynamic_pointer_cast<Url>(as_pm_object(url_))) {
      const std::string q = u->query_string();
      target = u->path_text(false) + (q.empty() ? "" : "?" + q);
    }
    // Only the length of this line is used, which is why no real version is needed in it. For GET
    // and the target "/a" it is 3 + 1 + 2 + 9 + 4 = 19 bytes, to which the header list's text is
    // added.
    const std::string line = js_string_of(method_) + " " + target + " HTTP/X.X\r\n\r\n";
    const auto header = static_cast<std::int64_t>(line.size() + headers_->text_form().size());
    ScriptMap m;
    m.set("body", Dynamic::from_int(body));
    m.set("header", Dynamic::from_int(header));
    m.set("total", Dynamic::from_int(body + header));
    m.set("source", Dynamic::from_text(from_header ? "CONTENT-LENGTH" : "COMPUTED"));
    return Dynamic::from_map(std::move(m));
  }

  Dynamic url_;
  Dynamic method_;
  // Scripts can hold on to this list. start_headers swaps the pointer, so a list handed out before
  // that call would no longer belong to the request.
  std::shared_ptr<PmList> headers_;
  Dynamic body_;
  Dynamic auth_;
  // What a script stored under other names. It is there for later reads and takes no part in
  // spec(), plain_map() or record_changes().
  ScriptMap extra_;
  // These four hold how each part read before the script could touch it, in the same form that
  // record_changes builds for the comparison.
  std::string initial_url_;
  std::string initial_body_;
  std::string initial_method_;
  HeaderRows initial_headers_;
  // Mutable because header_rows() is const yet returns a reference. It holds the result of the
  // latest call and nothing more.
  mutable HeaderRows rows_cache_;
  bool detached_ = false;
};

// ----- response

// {key, value} of two texts, as make_key_value_item makes a row.
bool is_text_row(const Dynamic &row) {
  // The order counts as well as the kinds: a row stored as {value, key}, or one with a third
  // member, fails here, and the Response constructor then builds a fresh item in the usual order.
  const ScriptMap *m = map_of(row);
  if (!m || m->size() != 2)
    return false;
  const auto &entries = m->entries_as_they_are();
  return entries[0].key.view() == "key" && entries[1].key.view() == "value" &&
         entries[0].value.is(Kind::string) && entries[1].value.is(Kind::string);
}

// Where a strict JSON text first fails, as a byte offset, and whether the text ran out there;
// none when it is well formed. It keeps its place in a list, not on the stack, so a body may
// nest as deep as it likes.
std::optional<std::pair<std::size_t, bool>> json_fault(std::string_view s) {
  // What may come next. The two _or_close states hold just after "[" or "{", where the closing
  // bracket is allowed at once; after a comma only `value` or `key` is. So "[]" is well formed,
  // while "[1,]" fails at offset 3, on the bracket after the comma.
  enum class Want : std::uint8_t { value, value_or_close, key_or_close, key, colon, more, end };
  // The brackets still open, the innermost last. `more` is entered only while this is not empty,
  // which is what makes the open.back() calls in that state valid.
  std::vector<char> open;
  std::size_t i = 0;
  Want want = Want::value;
  // Reads i at the time of the call, so each helper has to leave i on the offending byte, or at
  // the end if the text ran out.
  const auto fault = [&] { return std::make_optional(std::make_pair(i, i >= s.size())); };
  const auto at = [&](char c) { return i < s.size() && s[i] == c; };
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
      ++i;
    return i > from;
  };
  // Expects i on the opening quote and leaves it just after the closing one. On failure i stays
  // where the string went wrong. Control characters below 0x20 are refused, and bytes from 0x80 on
  // pass, so UTF-8 is not checked here.
  const auto string_end = [&] {
    for (++i; i < s.size() && s[i] != '"'; ++i) {
      if (static_cast<unsigned char>(s[i]) < 0x20)
        return false;
      if (s[i] == '\\') {
        ++i;
        if (i >= s.size() || std::string_view("\"\\/bfnrtu").find(s[i]) == std::string_view::npos)
          return false;
        for (int k = 0; s[i] == 'u' && k < 4; ++k)
          if (++i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
      }
    }
    if (i >= s.size())
      return false;
    ++i;
    return true;
  };
  // Runs after each complete value: with nothing open only blanks may follow, otherwise a comma or
  // the innermost closing bracket is due.
  const auto done = [&] { want = open.empty() ? Want::end : Want::more; };
  for (;;) {
    while (i < s.size() && std::string_view(" \t\n\r").find(s[i]) != std::string_view::npos)
      ++i;
    // Running out of text is fine only once a whole value has been read. "1 " is well formed,
    // whereas an empty text and "[1" report their end with the flag set to true.
    if (i >= s.size())
      return want == Want::end ? std::nullopt : fault();
    const char c = s[i];
    switch (want) {
    case Want::end:
      return fault();
    case Want::colon:
      if (c != ':')
        return fault();
      ++i;
      want = Want::value;
      continue;
    case Want::more:
      if (c == ',') {
        ++i;
        want = open.back() == '[' ? Want::value : Want::key;
      } else if (c == (open.back() == '[' ? ']' : '}')) {
        ++i;
        open.pop_back();
        done();
      } else {
        return fault();
      }
      continue;
    case Want::key_or_close:
    case Want::key:
      if (want == Want::key_or_close && c == '}') {
        ++i;
        open.pop_back();
        done();
        continue;
      }
      if (c != '"' || !string_end())
        return fault();
      want = Want::colon;
      continue;
    case Want::value_or_close:
      if (c == ']') {
        ++i;
        open.pop_back();
        done();
        continue;
      }
      [[fallthrough]];
    case Want::value:
      if (c == '[' || c == '{') {
        open.push_back(c);
        ++i;
        want = c == '[' ? Want::value_or_close : Want::key_or_close;
        continue;
      }
      if (c == '"') {
        if (!string_end())
          return fault();
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        // A leading zero stands alone. In "01" the number ends after the 0, and the next round
        // finds the 1 where only the end may come, so the fault is at offset 1.
        if (at('-'))
          ++i;
        if (at('0'))
          ++i;
        else if (!digits())
          return fault();
        // The comma operator steps over the point before digits() looks. "1." therefore fails at
        // offset 2, which is the end of the text, and is reported as having run out.
        if (at('.') && (++i, !digits()))
          return fault();
        if (at('e') || at('E')) {
          ++i;
          if (at('+') || at('-'))
            ++i;
          if (!digits())
            return fault();
        }
      } else {
        bool matched = false;
        // The three words start with different letters, so at most one is compared. i moves along
        // with the comparison: "nul" is reported as ended at offset 3, and "nulx" fails on the x,
        // also at offset 3.
        for (std::string_view word : {"true", "false", "null"}) {
          if (word[0] != c)
            continue;
          for (std::size_t k = 0; k < word.size(); ++k, ++i)
            if (i >= s.size() || s[i] != word[k])
              return fault();
          matched = true;
        }
        if (!matched)
          return fault();
      }
      done();
      continue;
    }
  }
}

// data_ is the plain record that pm_response_data hands to other code; headers_, cookies_ and
// body_ back what scripts read as properties. body_ and data_.body start out equal and part only
// when start_from_options is given a stream.
class Response final : public PmClass {
public:
  explicit Response(const Dynamic &res, std::shared_ptr<PmJsonBody> json = nullptr)
      : json_(json ? std::move(json) : std::make_shared<PmJsonBody>()) {
    const ScriptMap *m = map_of(res);
    const Dynamic *status = m ? m->find("status") : nullptr;
    // A missing status, or one that is no integer, leaves the code empty. Much hangs on that: code
    // and responseTime then read as undefined and are left out of plain_map.
    if (status && read_through(*status).is_int())
      data_.code = read_through(*status).as_int();
    data_.reason = map_text(res, "statusText");
    if (const Dynamic *text = m ? m->find("text") : nullptr; text && string_of(*text))
      data_.body = *string_of(*text);
    else
      data_.body = map_text(res, "text");
    const Dynamic *time = m ? m->find("responseTime") : nullptr;
    data_.response_time = time && read_through(*time).is_int() ? read_through(*time).as_int() : 0;
    const Dynamic *size = m ? m->find("size") : nullptr;
    data_.size = size && read_through(*size).is_int() ? read_through(*size).as_int() : 0;
    const Dynamic *header_size = m ? m->find("headerSize") : nullptr;
    data_.header_size = header_size && read_through(*header_size).is_int()
                            ? read_through(*header_size).as_int()
                            : 0;
    data_.headers = rows_of(res, "headerRows");
    headers_ = std::make_shared<PmList>(PmListKind::header);
    // A row of two texts is already a header item: its copy shares the texts.
    const Dynamic *row_list = m ? m->find("headerRows") : nullptr;
    const Array *rows = row_list && read_through(*row_list).is(Kind::array)
                            ? &read_through(*row_list).as_array()
                            : nullptr;
    // Rows and headers run in step, because rows_of makes one pair for each array element. A row
    // that is not exactly two texts in order is built again from the pair.
    for (std::size_t i = 0; i < data_.headers.size(); ++i) {
      const Dynamic *row = rows && i < rows->size() ? &read_through((*rows)[i]) : nullptr;
      headers_->append_item(
          row && is_text_row(*row)
              ? row->clone()
              : make_key_value_item(data_.headers[i].first, data_.headers[i].second));
    }
    // An empty reason becomes the code's standard phrase, or "Unknown" without a code or for one
    // that has no phrase. start_from_options recognises a missing reason by that very word, so it
    // has to run after the constructor.
    if (data_.reason.empty())
      data_.reason = phrase_of(data_.code);
    body_ = data_.body;
  }
  // The same object as over the exchange's res map, read from the exchange itself.
  Response(const ExchangeResponse &r, std::shared_ptr<PmJsonBody> json)
      : json_(json ? std::move(json) : std::make_shared<PmJsonBody>()) {
    headers_ = std::make_shared<PmList>(PmListKind::header);
    data_.size = static_cast<std::int64_t>(r.size);
    data_.header_size = static_cast<std::int64_t>(response_header_size(r));
    // Without a status only the sizes set above are taken over. Body, headers and time are left as
    // they start, and the reason becomes "Unknown" below.
    if (r.status) {
      data_.code = *r.status;
      data_.reason = r.status_text;
      // The text is laid over the exchange's shared body, so a large response needs no second
      // buffer.
      data_.body = scrivel::ImmutableString::over(r.body_text.share());
      data_.response_time = static_cast<std::int64_t>(r.duration_ms);
      data_.headers.reserve(r.headers.size());
      for (const auto &h : r.headers) {
        data_.headers.emplace_back(h.name, h.value);
        headers_->append_item(make_key_value_item(h.name, h.value));
      }
    }
    if (data_.reason.empty())
      data_.reason = phrase_of(data_.code);
    body_ = data_.body;
  }
  std::string_view class_name() const override { return "Response"; }
  const PmResponseData &data() const { return data_; }

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "code")
      return data_.code ? Dynamic::from_int(*data_.code) : Dynamic();
    if (name == "status")
      return status_absent_ ? Dynamic() : Dynamic::from_text(data_.reason);
    if (name == "headers")
      return pm_value(headers_);
    if (name == "responseTime")
      return response_time();
    // newman's response always holds its bytes as a stream, so it always has a size; one the
    // SDK builds has it only with a stream.
    if (name == "responseSize")
      return stream_         ? Dynamic::from_int(static_cast<std::int64_t>(stream_->size()))
             : from_options_ ? Dynamic()
                             : Dynamic::from_int(data_.size);
    if (name == "stream")
      return stream_ ? Dynamic::from_blob(scrivel::Blob(stream_->begin(), stream_->end()))
                     : Dynamic();
    if (name == "id")
      return Dynamic::from_text(id_.get());
    if (name == "body")
      return body_absent_ ? Dynamic() : Dynamic::from_string(body_);
    if (name == "cookies")
      return pm_value(cookies_);
    if (name == "to" || name == "be" || name == "have")
      return new_assertion(pm_value(self));
    for (std::string_view m : response_methods)
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    // json(reviver), jsonp(reviver): the same reading, then JSON.parse's walk with the reviver.
    if ((name == "json" || name == "jsonp") && !a.empty() && read_through(a[0]).is(Kind::fn_ptr)) {
      // The plain reading runs first for its error: a body that does not parse gives the usual
      // JSONError and the reviver is never called. Its value is dropped, and the text is parsed
      // again with the reviver. The inner call has no arguments, so it cannot come back to this
      // branch, and for these two names it always returns a result, which makes the dereference
      // valid.
      Args none;
      if (auto plain = *call_method(ctx, self, name, none); !plain)
        return plain;
      const std::string text = name == "json" ? std::string(data_.body.view())
                                              : strip_jsonp(std::string(data_.body.view()));
      return call_native(ctx, "js_json_parse_revive",
                         two(Dynamic::from_text(json_text_of(text)), read_through(a[0]).clone()));
    }
    // Undefined only for a response built from options that had neither a body nor a stream. With
    // a stream this is the text made from its bytes, while the body property keeps the body given.
    if (name == "text")
      return NativeResult(body_absent_ && !stream_ ? Dynamic() : Dynamic::from_string(data_.body));
    if (name == "reason")
      return NativeResult(Dynamic::from_text(data_.reason));
    if (name == "details")
      return NativeResult(details());
    if (name == "toJSON")
      return NativeResult(plain_map());
    if (name == "jsonp")
      return jsonp();
    if (name == "mime")
      return NativeResult(std::unexpected(js_error(
          "Error: `Response#mime` has been discontinued, use `Response#contentInfo` instead.")));
    if (name == "contentInfo")
      return NativeResult(content_info());
    if (name == "dataURI") {
      // Encodes what body_bytes() gives, so a stream goes in byte for byte and not as the UTF-8
      // text that was made from it.
      const Dynamic info = content_info();
      return NativeResult(Dynamic::from_text("data:" + map_text(info, "contentType") + ";base64, " +
                                             base64_standard(body_bytes())));
    }
    if (name == "encoding") {
      ScriptMap m;
      const Dynamic header = headers_->get(Dynamic::from_text("Content-Encoding"));
      const std::string_view body = body_bytes();
      // The header is believed first. Without one, a body that starts with the gzip signature
      // counts as gzip, and if neither applies both members are present but undefined.
      if (!read_through(header).is_unit()) {
        m.set("format", read_through(header).clone());
        m.set("source", Dynamic::from_text("header"));
      } else if (body.starts_with("\x1f\x8b\x08")) {
        m.set("format", Dynamic::from_text("gzip"));
        m.set("source", Dynamic::from_text("body"));
      } else {
        m.set("format", Dynamic());
        m.set("source", Dynamic());
      }
      return NativeResult(Dynamic::from_map(std::move(m)));
    }
    if (name == "json") {
      // The state in json_ decides how much work a call costs. The first successful call gives its
      // parse away and sets `handed`; the second parses again, keeps the value and sets `ready`;
      // from the third on a copy of the kept value is returned. A single call thus pays for no
      // copy. keep_first goes straight to keeping, and `failed` answers with the error without
      // parsing into a script value again.
      PmJsonBody &json = *json_;
      if (json.failed)
        return NativeResult(std::unexpected(js_error("JSONError: " + json_error_text())));
      if (json.ready)
        return NativeResult(json.kept.clone());
      if (!json.handed && !json.keep_first) {
        auto parsed = parse_json_to_script(json_text_of(data_.body.view()), true);
        if (!parsed) {
          json.failed = true;
          return NativeResult(std::unexpected(js_error("JSONError: " + json_error_text())));
        }
        json.handed = true;
        return NativeResult(std::move(*parsed));
      }
      // The exchange's, not the run's: later scripts of the chain copy it too.
      std::optional<Dynamic> parsed;
      {
        // The scope ends with the braces, so just the parse that is kept goes unmetered. The clone
        // returned below is made outside it.
        const scrivel::ValueMeterScope unmetered(nullptr);
        parsed = parse_json_to_script(json_text_of(data_.body.view()), true);
      }
      if (!parsed) {
        json.failed = true;
        return NativeResult(std::unexpected(js_error("JSONError: " + json_error_text())));
      }
      json.kept = std::move(*parsed);
      json.ready = true;
      return NativeResult(json.kept.clone());
    }
    // The bytes received, not a Content-Length the server may state otherwise: newman too
    // counts the body itself unless it came compressed.
    if (name == "size") {
      ScriptMap m;
      m.set("body", Dynamic::from_int(data_.size));
      m.set("header", Dynamic::from_int(data_.header_size));
      m.set("total", Dynamic::from_int(data_.size + data_.header_size));
      return NativeResult(Dynamic::from_map(std::move(m)));
    }
    return std::nullopt;
  }

  std::vector<std::string> own_keys() const override {
    return {"id", "status", "code", "headers", "body", "cookies", "responseTime"};
  }
  Dynamic plain_map() const override {
    // The names are `header` and `cookie` here, although the properties are `headers` and
    // `cookies`. Members without a value, such as the code of a response that has none, are left
    // out instead of being set to undefined.
    ScriptMap m;
    m.set("id", Dynamic::from_text(id_.get()));
    if (!status_absent_)
      m.set("status", Dynamic::from_text(data_.reason));
    if (data_.code)
      m.set("code", code());
    m.set("header", headers_->plain_map());
    if (!body_absent_)
      m.set("body", Dynamic::from_string(body_));
    if (stream_) {
      // The JSON form of a Buffer: its bytes as numbers.
      scrivel::Array bytes;
      bytes.reserve(stream_->size());
      // The cast to unsigned char is needed where char is signed: a byte 0xFF would otherwise be
      // listed as -1 and not as 255.
      for (char c : *stream_)
        bytes.push_back(Dynamic::from_int(static_cast<unsigned char>(c)));
      ScriptMap buffer;
      buffer.set("type", Dynamic::from_text("Buffer"));
      buffer.set("data", Dynamic::from_array(std::move(bytes)));
      m.set("stream", Dynamic::from_map(std::move(buffer)));
    }
    m.set("cookie", cookies_->plain_map());
    if (data_.code)
      m.set("responseTime", response_time());
    if (stream_)
      m.set("responseSize", Dynamic::from_int(static_cast<std::int64_t>(stream_->size())));
    return Dynamic::from_map(std::move(m));
  }

  // The console's and chai's form of a response: PostmanResponse and these members, in
  // newman's order.
  Dynamic display_form() const {
    ScriptMap m;
    scrivel::Array chain;
    chain.push_back(Dynamic::from_text("PostmanResponse"));
    m.set("__js_class", Dynamic::from_array(std::move(chain)));
    m.set("_details", details());
    m.set("id", Dynamic::from_text(id_.get()));
    if (data_.code) {
      m.set("status", Dynamic::from_text(data_.reason));
      m.set("code", code());
    }
    m.set("headers", Dynamic::from_map(ScriptMap()));
    if (!body_absent_)
      m.set("body", Dynamic::from_string(body_));
    const std::string_view bytes = stream_ ? std::string_view(*stream_) : data_.body.view();
    // A response of the run counts as having a stream as soon as it has a code, and the body's
    // bytes are then shown as that stream. One built from options needs a real stream.
    const bool has_stream = stream_ || (data_.code && !from_options_);
    if (has_stream)
      m.set("stream", Dynamic::from_blob(scrivel::Blob(bytes.begin(), bytes.end())));
    m.set("cookies", Dynamic::from_map(ScriptMap()));
    if (data_.code)
      m.set("responseTime", response_time());
    if (has_stream)
      m.set("responseSize", Dynamic::from_int(static_cast<std::int64_t>(bytes.size())));
    return Dynamic::from_map(std::move(m));
  }

  // {name, detail, code, standardName}: the status text, then the code's standard phrase.
  Dynamic details() const {
    ScriptMap m;
    m.set("name", Dynamic::from_text(data_.reason));
    m.set("detail", Dynamic::from_text(phrase_of(data_.code)));
    m.set("code", code());
    m.set("standardName", Dynamic::from_text(phrase_of(data_.code)));
    return Dynamic::from_map(std::move(m));
  }

private:
  // The names get_property answers with a bound method; each has its branch in call_method. `mime`
  // is listed so that calling it reaches the error that names its replacement.
  static constexpr std::array<std::string_view, 11> response_methods = {
      "toJSON",      "reason", "details", "text", "json",    "jsonp",
      "contentInfo", "mime",   "dataURI", "size", "encoding"};

  static std::string phrase_of(std::optional<std::int64_t> code) {
    // The range is checked before the cast to 16 bits. Without the check a code of 65736 would
    // wrap round to 200 and read as "OK".
    const std::string_view phrase = code && *code >= 0 && *code <= 0xffff
                                        ? reason_phrase(static_cast<std::uint16_t>(*code))
                                        : std::string_view();
    return phrase.empty() ? "Unknown" : std::string(phrase);
  }
  Dynamic code() const { return data_.code ? Dynamic::from_int(*data_.code) : Dynamic(); }
  // A response without a status line has no time either.
  Dynamic response_time() const {
    return data_.code ? Dynamic::from_int(data_.response_time) : Dynamic();
  }

  // The media type, its kind and format, charset and the file a save would suggest.
  Dynamic content_info() const {
    const Dynamic type_header = headers_->get(Dynamic::from_text("Content-Type"));
    std::string type_text = read_through(type_header).is_unit()
                                ? std::string()
                                : script_value_to_text(read_through(type_header));
    if (type_text.empty())
      type_text = "text/plain";
    std::string charset = "utf8";
    {
      // Walks the pieces between semicolons. The exchange skips the first one, which is the media
      // type, and the first charset parameter ends the loop. For `text/html; Charset="UTF-8"` the
      // second piece gives the name charset, the quotes come off, and "utf-8" is written as utf8.
      std::string_view rest = type_text;
      bool first = true;
      while (!rest.empty() || first) {
        const std::size_t semi = rest.find(';');
        const std::string_view piece = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (!std::exchange(first, false)) {
          const std::size_t eq = piece.find('=');
          if (eq != std::string_view::npos &&
              ascii_lower(trim_ascii(piece.substr(0, eq))) == "charset") {
            std::string_view v = trim_ascii(piece.substr(eq + 1));
            while (v.starts_with('"'))
              v.remove_prefix(1);
            while (v.ends_with('"'))
              v.remove_suffix(1);
            charset = ascii_lower(v);
            if (charset == "utf-8")
              charset = "utf8";
            break;
          }
        }
        if (semi == std::string_view::npos)
          break;
      }
    }
    // Blanks are taken out before the cut at the semicolon, so "Text / HTML ; x" comes down to
    // "text/html" and can match the tables below, which hold lower-case names without blanks.
    std::string media;
    for (char c : ascii_lower(type_text))
      if (!std::isspace(static_cast<unsigned char>(c)))
        media += c;
    media = media.substr(0, media.find(';'));
    auto [mime_type, mime_format] = mime_kind(media);
    static constexpr std::pair<std::string_view, std::string_view> extensions[] = {
        {"text/html", "html"},        {"text/plain", "txt"},
        {"text/xml", "xml"},          {"application/xml", "xml"},
        {"text/css", "css"},          {"text/csv", "csv"},
        {"text/yaml", "yaml"},        {"application/yaml", "yaml"},
        {"text/javascript", "js"},    {"application/javascript", "js"},
        {"application/json", "json"}, {"application/pdf", "pdf"},
        {"application/zip", "zip"},   {"application/octet-stream", "bin"},
        {"image/png", "png"},         {"image/gif", "gif"},
        {"image/jpeg", "jpeg"},       {"image/svg+xml", "svg"}};
    std::string extension;
    for (const auto &[t, e] : extensions)
      if (t == media)
        extension = e;
    const Dynamic disposition = headers_->get(Dynamic::from_text("Content-Disposition"));
    const std::string disposition_text = read_through(disposition).is_unit()
                                             ? std::string()
                                             : script_value_to_text(read_through(disposition));
    std::string file_name;
    // The 9 skips the length of "filename=". A quoted name runs to the next quote and an unquoted
    // one to the next semicolon: `filename="a;b.txt"` gives a;b.txt, and `filename=a.txt; size=3`
    // gives a.txt.
    if (const std::size_t at = disposition_text.find("filename="); at != std::string::npos) {
      const std::string_view after = trim_ascii(std::string_view(disposition_text).substr(at + 9));
      if (after.starts_with('"')) {
        const std::string_view quoted = after.substr(1);
        file_name = quoted.substr(0, quoted.find('"'));
      } else {
        file_name = trim_ascii(after.substr(0, after.find(';')));
      }
    }
    // A missing or empty name is made from the type: application/json gives "response.json", and a
    // type that is not in the table gives "response" alone.
    if (file_name.empty())
      file_name = extension.empty() ? "response" : "response." + extension;
    ScriptMap m;
    m.set("contentType", Dynamic::from_text(media));
    m.set("mimeType", Dynamic::from_text(mime_type));
    m.set("mimeFormat", Dynamic::from_text(mime_format));
    m.set("charset", Dynamic::from_text(charset));
    if (!extension.empty())
      m.set("fileExtension", Dynamic::from_text(extension));
    m.set("fileName", Dynamic::from_text(file_name));
    return Dynamic::from_map(std::move(m));
  }

  static std::pair<std::string, std::string> mime_kind(const std::string &media) {
    // Goes from the most exact rule to the loosest, and the order decides. image/svg+xml is an
    // image because the type before the slash is looked at before the word "xml" is searched for;
    // application/ld+json has no such type, so the word "json" makes it text. What matches nothing
    // is "unknown" and "raw".
    static constexpr std::tuple<std::string_view, std::string_view, std::string_view> exact[] = {
        {"audio/ogg", "audio", "ogg"},
        {"text/css", "text", "stylesheet"},
        {"application/pdf", "embed", "pdf"},
        {"application/jwt", "text", "jwt"},
        {"application/x-www-form-urlencoded", "text", "plain"}};
    for (const auto &[t, kind, format] : exact)
      if (t == media)
        return {std::string(kind), std::string(format)};
    auto has = [](std::string_view text, std::string_view word) {
      return text.find(word) != std::string_view::npos;
    };
    // The first word found wins, so "jsonp" has to stand before "json", which each jsonp name
    // contains as well.
    static constexpr std::string_view format_words[] = {"jsonp", "json", "xml",   "html",
                                                        "yaml",  "vml",  "webml", "script"};
    auto format_word = [&]() -> std::optional<std::string> {
      for (std::string_view w : format_words)
        if (has(media, w))
          return std::string(w);
      return std::nullopt;
    };
    const std::size_t slash = media.find('/');
    const std::string_view type = std::string_view(media).substr(0, slash);
    for (std::string_view word : {"audio", "video", "image"})
      if (has(type, word))
        return {std::string(word), std::string(word)};
    if (has(type, "text"))
      return {"text", format_word().value_or("plain")};
    if (auto w = format_word())
      return {"text", *w};
    if (slash != std::string::npos) {
      const std::string_view sub = std::string_view(media).substr(slash + 1);
      for (std::string_view word : {"audio", "video", "image", "text"})
        if (has(sub, word))
          return {std::string(word), std::string(word)};
    }
    for (std::string_view word : {"application", "message", "multipart"})
      if (has(type, word))
        return {std::string(word), "raw"};
    return {"unknown", "raw"};
  }

  static std::string_view json_text_of(std::string_view body) { return response_json_text(body); }
  std::string json_error_text() const { return json_error_text(json_text_of(data_.body.view())); }
  // The character where the reader stopped, with its line and column (in characters, from 1).
  // A blank body keeps newman's own words for it.
  static std::string json_error_text(std::string_view body) {
    if (body.empty())
      return "No data, empty input at 1:1";
    // Blanks alone: newman's reader names the place after the last of them.
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
      const std::size_t feed = body.rfind('\n');
      // Counts the newlines for the line and the bytes after the last one for the column. A
      // newline followed by two spaces has the size 3 and its newline at 0, so the place is 2:3.
      const std::size_t line =
          1 + static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
      const std::size_t column = body.size() - (feed == std::string_view::npos ? 0 : feed + 1) + 1;
      return "No data, only a whitespace at " + std::to_string(line) + ":" + std::to_string(column);
    }
    // The body is read once more, strictly, just to learn where it fails. If this reading succeeds
    // or gives no position, the message points to 1:1.
    auto checked = parse_json(body, JsonSyntax::strict);
    TextPosition at =
        !checked && checked.error().position ? *checked.error().position : TextPosition{1, 1};
    // This test and the one for the recursion limit go by the opening words of the reader's
    // message. A change of that wording would have to be followed here, or the position would be
    // worked out by the wrong rule.
    bool ended = !checked && checked.error().message.starts_with("EOF while parsing");
    // The reader stops where the nesting passes its limit; the body's fault lies further on.
    if (!checked && checked.error().message.starts_with("recursion limit")) {
      const auto fault = json_fault(body);
      // Well formed, only deeper than a script's values may nest: said so, not as a token.
      if (!fault)
        return std::string(json_too_deep_prefix) + std::to_string(script_json_nesting_limit) +
               " levels is not supported in Selvor's scripts";
      ended = fault->second;
      // The search starts one byte before the fault, so that a newline which is itself the fault
      // still belongs to the line it ends. At offset 0 there is nothing before it and the search
      // stays at 0.
      const std::size_t line_start = body.rfind('\n', fault->first - (fault->first > 0));
      const std::size_t from = line_start == std::string_view::npos ? 0 : line_start + 1;
      at.line = 1 + static_cast<std::size_t>(std::count(
                        body.begin(), body.begin() + static_cast<std::ptrdiff_t>(from), '\n'));
      // Brought into the reader's own terms, because the code below treats both sources alike:
      // counted from 1 for an offending byte, and the plain byte count when the text ran out. A
      // fault at offset 5 in a line that starts at 3 gives column 3.
      at.column = fault->first - from + (ended ? 0 : 1);
    }
    std::size_t start = 0;
    for (std::size_t l = 1; l < at.line; ++l) {
      const std::size_t feed = body.find('\n', start);
      if (feed == std::string_view::npos)
        break;
      start = feed + 1;
    }
    // On the last line find() gives npos, and npos - start is still at least as large as what is
    // left, so substr takes the rest of the body.
    std::string_view line = body.substr(start, body.find('\n', start) - start);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // The reader's column counts bytes up to the offending one.
    const std::size_t byte = std::min(line.size(), ended ? at.column : at.column - (at.column > 0));
    // Counts characters by skipping UTF-8 continuation bytes, whose top bits are 10. In `["é" x]`
    // the x has six characters' place but byte offset 6, because é takes two bytes, so the column
    // reported is 6 and not 7.
    std::size_t column = 1;
    for (std::size_t i = 0; i < byte; ++i)
      column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    const std::string place = " at " + std::to_string(at.line) + ":" + std::to_string(column);
    if (ended || byte >= line.size())
      return "Unexpected token" + place;
    // Takes in the continuation bytes that follow, so the message quotes a whole character and
    // never half of one.
    std::size_t n = 1;
    while (byte + n < line.size() && (static_cast<unsigned char>(line[byte + n]) & 0xC0) == 0x80)
      ++n;
    return "Unexpected token '" + std::string(line.substr(byte, n)) + "'" + place;
  }
  // A JSONP body without its callback: the name and "(" before, the ")" and what follows.
  static std::string strip_jsonp(std::string text) {
    // A text that starts with "{" or "(" has no callback name to drop. For `cb({"a":1});` the last
    // "(" of the first line is at 2, so the first three characters go and `{"a":1});` is left for
    // the loop below.
    if (!text.empty() && text[0] != '{' && text[0] != '(') {
      const std::size_t line_end = text.find('\n', 1);
      const std::string_view line = std::string_view(text).substr(0, line_end);
      if (const std::size_t open = line.rfind('('); open != std::string_view::npos && open > 0)
        text.erase(0, open + 1);
    }
    // Cuts at the first ")" that is the last character, or that is not followed by "}" and has no
    // newline after its follower. In `{"a":1});` the one at 7 is followed by ";" and no newline,
    // so `{"a":1}` remains. If no ")" fits, the text stays whole.
    for (std::size_t at = text.find(')'); at != std::string::npos; at = text.find(')', at + 1)) {
      const bool last = at + 1 == text.size();
      if (last || (text[at + 1] != '}' && text.find('\n', at + 2) == std::string::npos)) {
        text.erase(at);
        break;
      }
    }
    return text;
  }
  NativeResult jsonp() const {
    // Works on its own copy of the body and leaves json_ alone, so each call parses again and an
    // error here does not mark json() as failed.
    std::string text = strip_jsonp(std::string(data_.body.view()));
    const std::string_view rest = json_text_of(text);
    auto parsed = parse_json_to_script(rest, true);
    if (!parsed)
      return std::unexpected(js_error("JSONError: " + json_error_text(rest)));
    return std::move(*parsed);
  }

  PmResponseData data_;
  std::shared_ptr<PmList> headers_;
  // The cookies a response sets go to the jar, not here.
  std::shared_ptr<PmList> cookies_ = std::make_shared<PmList>(PmListKind::cookie);
  LazyUuid id_;

  // The bytes dataURI, encoding and size read: the stream's, else the body's.
  std::string_view body_bytes() const { return stream_ ? *stream_ : body_.view(); }

public:
  // The SDK's new Response: a body only when its options name one, their cookies, and a
  // stream that text() and json() then read instead of the body.
  void start_from_options(bool has_body, const Dynamic &cookies,
                          std::optional<std::string> stream) {
    from_options_ = true;
    body_absent_ = !has_body;
    // Options with neither a code nor a reason leave the SDK's status undefined.
    status_absent_ = !data_.code && data_.reason == phrase_of(std::nullopt);
    if (const Dynamic &c = read_through(cookies); c.is(Kind::array))
      for (const Dynamic &item : c.as_array())
        cookies_->add(item);
    stream_ = std::move(stream);
    // A stream may hold any bytes, so it is made into valid UTF-8 before text() and json() read
    // it. body_ is not touched and goes on showing the body from the options.
    if (stream_)
      data_.body = scrivel::ImmutableString(url::utf8_lossy(*stream_));
    // Comes after stream_ is set, because body_bytes() prefers the stream. The size then counts
    // the raw bytes, not those of the converted text.
    data_.size = static_cast<std::int64_t>(body_bytes().size());
  }

private:
  // Set by start_from_options alone. It makes responseSize and the display form depend on a real
  // stream, where a response of the run falls back to its recorded size and body.
  bool from_options_ = false;
  bool status_absent_ = false;
  bool body_absent_ = false;
  // The body member; data_.body is what text() reads, which a stream replaces.
  scrivel::ImmutableString body_;
  std::optional<std::string> stream_;
  // Never null: both constructors make a fresh one when none is passed in, so json() uses it
  // without a check.
  std::shared_ptr<PmJsonBody> json_;
};

// ----- execution and info

class Execution final : public PmClass {
public:
  Execution(std::vector<std::string> location, std::optional<std::string> current)
      : location_(std::move(location)), current_(std::move(current)) {}
  std::string_view class_name() const override { return "Execution"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (removed_.contains(std::string(name)))
      return Dynamic();
    if (name == "skipRequest" || name == "setNextRequest" || name == "runRequest")
      return bound_pm_method(self, name);
    // A snapshot at each read, as Postman makes one.
    if (name == "location")
      return pm_value(new_execution_location(location_, current_));
    return Dynamic();
  }
  // runRequest is listed outside a collection too: calling it there answers with its error.
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    for (const char *k : {"skipRequest", "location", "setNextRequest", "runRequest"})
      if (!removed_.contains(k))
        keys.emplace_back(k);
    return keys;
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    // `delete pm.execution.X`: the member is gone for the rest of the run.
    if (name == "remove") {
      // Answers true for any name, known or not, much as JavaScript's delete does for a missing
      // member. This branch stands before the check of removed_, so removing one member never
      // blocks the next removal.
      removed_.insert(js_string_of(arg(a, 0)));
      return NativeResult(Dynamic::from_bool(true));
    }
    if (removed_.contains(std::string(name)))
      return std::nullopt;
    if (name == "skipRequest") {
      // If the host call fails, its error is returned at once and the script ends with an ordinary
      // failure, not with the skip signal.
      SELVOR_TRY(call_native(ctx, "skip_request", {}));
      // Postman ends the script here; the runner reads the signal as a skip, not a failure.
      auto e = scrivel::EvalError::make(scrivel::ErrorKind::ErrorTerminated, ctx.pos);
      e->value = Dynamic::from_text("pm.execution.skipRequest");
      return NativeResult(std::unexpected(std::move(e)));
    }
    if (name == "runRequest")
      return run_request(ctx, arg(a, 0));
    if (name == "setNextRequest")
      return set_next(ctx, arg(a, 0));
    return std::nullopt;
  }
  // A promise of the other request's response, or of the reason it did not run.
  static NativeResult run_request(const CallContext &ctx, const Dynamic &target) {
    if (!js_truthy_value(target))
      return deliver_pm_outcome(
          ctx, Dynamic(), std::string("Error: runRequest: collection request id not provided"),
          Dynamic());
    auto r = call_native(ctx, "run_request", one(Dynamic::from_text(js_string_of(target))));
    // Three endings: a failure becomes a text, a map becomes a Response, and any other value is
    // passed on as it came. A text in a PmOutcome stands for an error, so a result has to be held
    // as a Dynamic.
    PmOutcome outcome = std::string();
    if (!r) {
      const scrivel::EvalError &e = scrivel::innermost_eval_error(*r.error());
      const std::string text = string_of(e.value) ? string_of(e.value)->str()
                                                  : js_error_message(e, ScriptSyntax::postman);
      // "Error: " goes in front only when the message has no error name yet: stripping "TypeError:
      // x" changes it, so it stays as it is, while "x failed" comes back unchanged and becomes
      // "Error: x failed".
      outcome = strip_error_name_prefix(text) == text ? "Error: " + text : text;
    } else if (map_of(read_through(*r)))
      outcome = pm_response_value(read_through(*r));
    else
      outcome = std::move(*r);
    return deliver_pm_outcome(ctx, Dynamic(), std::move(outcome), Dynamic());
  }
  // Through the runner's own set_next_request, one rule for both syntaxes: the name is
  // trimmed, and null ends the iteration. newman reads the empty name as null too.
  static NativeResult set_next(const CallContext &ctx, const Dynamic &v) {
    if (is_js_null(v) || (string_of(v) && string_of(v)->str().empty()))
      return call_native(ctx, "set_next_request", one(js_null()));
    return call_native(ctx, "set_next_request", one(Dynamic::from_text(js_string_of(v))));
  }

private:
  std::vector<std::string> location_;
  std::optional<std::string> current_;
  std::set<std::string> removed_;
};

class Info final : public PmClass {
public:
  explicit Info(Dynamic map) : map_(std::move(map)) {}
  std::string_view class_name() const override { return "Info"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    // The removed names are checked first, so a deleted member reads as undefined although the map
    // still holds its value.
    if (removed_.contains(std::string(name)))
      return Dynamic();
    for (std::string_view k : members)
      if (name == k)
        return member(k);
    return Dynamic();
  }
  // The members that hold a value (requestName and requestId are undefined when empty).
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    for (std::string_view k : members)
      if (!removed_.contains(std::string(k)) && !member(k).is_unit())
        keys.emplace_back(k);
    return keys;
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name != "remove")
      return std::nullopt;
    removed_.insert(js_string_of(arg(a, 0)));
    return NativeResult(Dynamic::from_bool(true));
  }
  Dynamic plain_map() const override {
    ScriptMap out;
    // Built from own_keys(), so removed members and those without a value are missing here too.
    for (const std::string &k : own_keys())
      out.set(scrivel::ImmutableString(k), member(k));
    return Dynamic::from_map(std::move(out));
  }

private:
  static constexpr std::string_view members[] = {"eventName", "iteration", "iterationCount",
                                                 "requestName", "requestId"};
  // The event name lies in the map under another key, "postmanEventName", so it cannot be looked
  // up by its own. It always gives a text, empty when the key is missing, and so it is listed even
  // then.
  Dynamic member(std::string_view name) const {
    if (name == "eventName")
      return Dynamic::from_text(map_text(map_, "postmanEventName"));
    if (const ScriptMap *m = map_of(map_))
      if (const Dynamic *v = m->find(name)) {
        const Dynamic &r = read_through(*v);
        if ((name == "requestName" || name == "requestId") && r.is_string() &&
            r.as_string().view().empty())
          return Dynamic();
        return r.clone();
      }
    return Dynamic();
  }
  Dynamic map_;
  std::set<std::string> removed_;
};

// ----- legacy sandbox

class LegacyTests final : public PmClass {
public:
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &,
                            std::string_view name) override {
    note_use(ctx);
    for (const auto &[k, v] : entries)
      if (k == name)
        return v.clone();
    return Dynamic();
  }
  // remove(name) drops every entry of that name and answers true (newman's tests object has no
  // methods, so no script written for it calls this).
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name != "remove")
      return std::nullopt;
    const std::string key = a.empty() ? std::string("undefined") : js_string_of(a[0]);
    std::erase_if(entries, [&](const auto &e) { return e.first == key; });
    return NativeResult(Dynamic::from_bool(true));
  }
  NativeResult set_property(const CallContext &ctx, const PmHandle &, std::string_view name,
                            Dynamic value) override {
    note_use(ctx);
    // A name that is already there is overwritten in place. The results therefore come out once
    // per name, in the order in which the names were first assigned.
    for (auto &[k, v] : entries)
      if (k == name) {
        v = std::move(value);
        return Dynamic();
      }
    entries.emplace_back(std::string(name), std::move(value));
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto &e : entries)
      keys.push_back(e.first);
    return keys;
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    for (const auto &[k, v] : entries)
      m.set(scrivel::ImmutableString(k), v.clone());
    return Dynamic::from_map(std::move(m));
  }
  // Pairs in the order of first assignment, which is the order legacy_test_rows reports them in.
  // Names are unique because set_property looks for one before it adds.
  std::vector<std::pair<std::string, Dynamic>> entries;

private:
  // The answer is ignored, so a failure of this call does not reach the script that merely read or
  // wrote an entry.
  static void note_use(const CallContext &ctx) {
    (void)call_native(ctx, "pm_legacy_use", one(Dynamic::from_text("tests")));
  }
};

// ----- cookies of the request

PmHandle new_cookie_jar();

Dynamic postman_cookie(const Dynamic &jar_cookie);

class CookieList final : public PmClass {
public:
  std::string_view class_name() const override { return "CookieList"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override {
    if (name == "jar")
      return bound_pm_method(self, name);
    // list(ctx) is evaluated before the arguments, as the language guarantees since C++17, so
    // inner_ is already filled when it is passed on as the list's own handle.
    return list(ctx)->get_property(ctx, inner_, name);
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "jar")
      return NativeResult(pm_value(new_cookie_jar()));
    return list(ctx)->call_method(ctx, inner_, name, a);
  }
  std::vector<std::string> own_keys() const override { return {"members", "reference", "Type"}; }
  // There is no CallContext here to read the jar with. Until a property read or a method call has
  // loaded the list, this gives undefined and text_form gives empty text.
  Dynamic plain_map() const override { return inner_ ? inner_->plain_map() : Dynamic(); }
  std::string text_form() const override { return inner_ ? inner_->text_form() : ""; }

private:
  // The request's cookies from the jar, read at the first use (most scripts never read
  // pm.cookies, and reading takes the jar's lock and copies its cookies); the list is not
  // refreshed from the jar afterwards. A cookie that the script stored through jar() before
  // that first use is therefore in the list too.
  const std::shared_ptr<PmList> &list(const CallContext &ctx) {
    if (!inner_) {
      inner_ = std::make_shared<PmList>(PmListKind::cookie);
      // A failed call, or an answer that is no array, leaves the list empty. inner_ is set by
      // then, so the jar is not asked again.
      if (auto all = call_native(ctx, "cookie_all", {}); all && read_through(*all).is(Kind::array))
        for (const Dynamic &c : read_through(*all).as_array())
          inner_->append_item(postman_cookie(c));
    }
    return inner_;
  }
  std::shared_ptr<PmList> inner_;
};

// ----- the programmatic cookie jar

// A jar cookie (as the helper library lists it) in Postman's form: flags only when set,
// the expiry only when there is one.
Dynamic postman_cookie(const Dynamic &jar_cookie) {
  const ScriptMap *c = map_of(read_through(jar_cookie));
  ScriptMap m;
  if (!c)
    return Dynamic::from_map(std::move(m));
  auto text = [&](std::string_view f) {
    const Dynamic *v = c->find(f);
    return v ? script_value_to_text(read_through(*v)) : std::string();
  };
  // A flag counts only when it is the boolean true; a text such as "true" does not set it. Flags
  // that are off are left out of the map, not written as false.
  auto flag = [&](std::string_view f) {
    const Dynamic *v = c->find(f);
    return v && read_through(*v).is_bool() && read_through(*v).as_bool();
  };
  m.set("name", Dynamic::from_text(text("key")));
  // The listing writes "Infinity" for a cookie without an end, so both that and an empty text mean
  // no `expires` member.
  if (const std::string expires = text("expires"); !expires.empty() && expires != "Infinity")
    m.set("expires", Dynamic::from_text(expires));
  if (const std::string domain = text("domain"); !domain.empty())
    m.set("domain", Dynamic::from_text(domain));
  m.set("path", Dynamic::from_text(text("path")));
  for (std::string_view f : {"secure", "httpOnly", "hostOnly"})
    if (flag(f))
      m.set(scrivel::ImmutableString(f), Dynamic::from_bool(true));
  m.set("value", Dynamic::from_text(text("value")));
  return Dynamic::from_map(std::move(m));
}

Array jar_cookies(const Dynamic &listed) {
  Array out;
  if (const Dynamic &l = read_through(listed); l.is(Kind::array))
    for (const Dynamic &c : l.as_array())
      out.push_back(postman_cookie(c));
  return out;
}

// A stored value with its %XX escapes decoded; none when an escape is malformed or the bytes
// are no UTF-8.
std::optional<std::string> percent_decoded(std::string_view v) {
  const auto hex = [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; };
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '%') {
      out += v[i];
      continue;
    }
    // Two characters must follow the percent sign: "a%4" gives none, "%41" gives "A". Both are
    // checked to be hex digits before std::stoi sees them, so it cannot throw. A plus sign is
    // copied as it is.
    if (i + 2 >= v.size() || !hex(v[i + 1]) || !hex(v[i + 2]))
      return std::nullopt;
    out += static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  // Checked on the finished text, because one character may be spread over several escapes:
  // "%C3%A9" is é, while "%C3" alone gives none.
  if (!url::is_valid_utf8(out))
    return std::nullopt;
  return out;
}

// A cookie of the jar in Postman's form, as `postman_cookie` gives a listed one.
Dynamic postman_cookie_of(const Cookie &c) {
  ScriptMap m;
  m.set("name", Dynamic::from_text(c.name));
  // The comparison is made on the unsigned value before the cast, so a huge expiry cannot turn
  // into a negative time. One beyond max_time is left out, and the cookie then reads as having no
  // expiry.
  if (c.expires_at && *c.expires_at <= static_cast<std::uint64_t>(dates::max_time))
    if (auto when = dates::iso_text(static_cast<std::int64_t>(*c.expires_at)))
      m.set("expires", Dynamic::from_text(*when));
  if (!c.domain.empty())
    m.set("domain", Dynamic::from_text(c.domain));
  m.set("path", Dynamic::from_text(c.path));
  if (c.secure)
    m.set("secure", Dynamic::from_bool(true));
  if (c.http_only)
    m.set("httpOnly", Dynamic::from_bool(true));
  if (c.host_only)
    m.set("hostOnly", Dynamic::from_bool(true));
  m.set("value", Dynamic::from_text(c.value));
  return Dynamic::from_map(std::move(m));
}

std::vector<Cookie> whole_jar(const CallContext &ctx) {
  // Gives a copy, so that the caller can walk it freely and compare it with a later state. A run
  // without a setup or a jar has no cookies.
  const auto &setup = run_handles(ctx).setup;
  return setup && setup->cookie_jar ? setup->cookie_jar->copy() : std::vector<Cookie>{};
}

class PmCookieJar final : public PmClass {
public:
  std::string_view class_name() const override { return "PostmanCookieJar"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "getAll", "set", "unset", "clear"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    for (std::string_view m : {"get", "getAll", "set", "unset", "clear"})
      if (name == m)
        return run(ctx, m, a);
    return std::nullopt;
  }

private:
  // A script function or a callable emulated object; only the first is called back.
  static bool is_fn(const Dynamic &v) { return list_callable(v); }

  NativeResult run(const CallContext &ctx, std::string_view m, Args &a) {
    // Finds the callback by the form of the call. It is usually the third argument; for clear(url,
    // cb) and getAll(url, cb) it is the second; for set(url, name, value, cb) it is the fourth,
    // unless the third is a function already, as in set(url, cookie, cb).
    std::size_t at = 2;
    if (m == "clear" || (m == "getAll" && is_fn(arg(a, 1))))
      at = 1;
    if (m == "set" && !is_fn(arg(a, 2)))
      at = 3;
    const Dynamic &callback = read_through(arg(a, at));
    // A bad callback for get and getAll is an error of the call itself. Errors found in outcome()
    // take the other way and are handed to deliver_pm_outcome together with the callback.
    if ((m == "get" || m == "getAll") && !callback.is_unit() && !is_fn(callback))
      return std::unexpected(js_error("TypeError: callback needs to be a function"));
    return deliver_pm_outcome(ctx, callback, outcome(ctx, m, a), Dynamic());
  }

  static std::string error_text(const scrivel::EvalError &e) {
    return js_error_message(e, ScriptSyntax::postman);
  }

  // A cookie whose Domain the URL's host cannot set stores nothing; the peer's jar refuses it
  // with this reason, where the answer would otherwise be whatever cookie the jar held last.
  static std::optional<std::string> foreign_domain(const std::string &url, const Dynamic &name) {
    std::string domain;
    if (const ScriptMap *m = map_of(name)) {
      if (const Dynamic *d = m->find("domain"))
        domain = js_string_of(read_through(*d));
    } else if (name.is_string()) {
      const std::string_view text = name.as_string().view();
      // Starts at the first semicolon, so the cookie's own name and value are never read as an
      // attribute. In "a=1; Domain=.d; Path=/" the first piece gives ".d", which loses its leading
      // point below. If there are several Domain attributes, the last one counts.
      for (std::size_t at = text.find(';'); at != std::string_view::npos;) {
        const std::size_t end = text.find(';', at + 1);
        const std::string_view piece = text.substr(at + 1, end - at - 1);
        const std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos && ascii_lower(trim_name(piece.substr(0, eq))) == "domain")
          domain = std::string(trim_name(piece.substr(eq + 1)));
        at = end;
      }
    }
    while (domain.starts_with('.'))
      domain.erase(0, 1);
    const auto parsed = url::parse_url(url);
    // With no domain named, or a URL that has no host to compare with, nothing is refused here and
    // the store call has the last word.
    if (domain.empty() || !parsed || !parsed->host)
      return std::nullopt;
    const std::string host = ascii_lower(parsed->host_text());
    Cookie probe;
    probe.domain = ascii_lower(domain);
    if (cookie_domain_matches(probe, host, parsed->host_is_ip()))
      return std::nullopt;
    return fmt::format("Cookie not in this host's domain. Cookie:{} Request:{}", domain, host);
  }
  // In a PmOutcome a plain text is a failure and a Dynamic is a result, which is why an error
  // turns into its bare message here.
  static PmOutcome value_or_failure(NativeResult r) {
    if (r)
      return std::move(*r);
    return error_text(*r.error());
  }

  PmOutcome outcome(const CallContext &ctx, std::string_view m, Args &a) {
    const std::string prefix = "TypeError: CookieJar." + std::string(m) + "() requires ";
    const Dynamic &u = read_through(arg(a, 0));
    std::string url;
    if (std::dynamic_pointer_cast<Url>(as_pm_object(u)))
      url = js_string_of(u);
    else if (u.is_string() && !u.as_string().view().empty())
      url = new_url_from_text(u.as_string().view())->text(false);
    // An empty URL is refused only if the script gave no text at all. A text that comes down to
    // nothing, such as a blank one, passes, because getAll reads it as a wish for the whole jar.
    if (url.empty() && !(u.is_string() && !u.as_string().view().empty()))
      return prefix + "a valid url";
    const Dynamic &name = read_through(arg(a, 1));
    if ((m == "get" || m == "unset") && !name.is_string())
      return prefix + "cookie name to be a string";
    if (m == "get") {
      // A missing cookie reads as null, as Postman's jar gives it.
      auto value = value_or_failure(
          call_native(ctx, "cookie_jar_get_value", two(Dynamic::from_text(url), name.clone())));
      // Changes the value inside the outcome in place. Text is percent-decoded if it can be; one
      // like "50%" has a broken escape and is returned as the jar holds it. A failure is no
      // Dynamic and passes through untouched.
      if (auto *v = std::get_if<Dynamic>(&value); v && read_through(*v).is_unit())
        *v = js_null();
      else if (v && read_through(*v).is_string())
        if (auto decoded = percent_decoded(read_through(*v).as_string().view()))
          *v = Dynamic::from_text(*decoded);
      return value;
    }
    if (m == "getAll") {
      if (!name.is_unit() && !is_fn(name) && !map_of(name))
        return prefix + "options to be an object";
      // A blank URL lists the whole jar.
      if (trim_name(url).empty()) {
        Array all;
        for (const Cookie &c : whole_jar(ctx))
          all.push_back(postman_cookie_of(c));
        return pm_value(std::make_shared<PmList>(PmListKind::cookie, std::move(all)));
      }
      auto listed = call_native(ctx, "cookie_jar_all", one(Dynamic::from_text(url)));
      if (!listed)
        return error_text(*listed.error());
      return pm_value(std::make_shared<PmList>(PmListKind::cookie, jar_cookies(*listed)));
    }
    if (m == "unset")
      return value_or_failure(
          call_native(ctx, "cookie_jar_delete_at", two(Dynamic::from_text(url), name.clone())));
    if (m == "clear")
      return value_or_failure(
          call_native(ctx, "cookie_jar_delete_all_at", one(Dynamic::from_text(url))));
    const Dynamic &value = read_through(arg(a, 2));
    if (auto refused = foreign_domain(url, name))
      return *refused;
    // Has to be taken before the store, since the stored cookie is found afterwards by comparing
    // the jar with this copy.
    const std::vector<Cookie> before = whole_jar(ctx);
    NativeResult stored = Dynamic();
    // The form of the call decides: a name with a truthy value, a single text that holds the whole
    // cookie such as "a=1; Path=/", or a cookie object. A function in the value's place is the
    // callback and so counts as no value.
    if (js_truthy_value(name) && js_truthy_value(value) && !is_fn(value)) {
      Args three = two(Dynamic::from_text(url), Dynamic::from_text(js_string_of(name)));
      three.push_back(value.clone());
      stored = call_native(ctx, "cookie_jar_set", std::move(three));
    } else if (name.is_string()) {
      Args three = two(Dynamic::from_text(url), name.clone());
      three.push_back(Dynamic());
      stored = call_native(ctx, "cookie_jar_set", std::move(three));
    } else if (map_of(name)) {
      stored =
          call_native(ctx, "cookie_jar_set_object", two(Dynamic::from_text(url), name.clone()));
    } else {
      return prefix + "a valid set cookie arguments";
    }
    if (!stored)
      return error_text(*stored.error());
    // The cookie the call stored: the jar's first one that was not there before, else its
    // last, looked for in the whole jar, since a cookie set with another path need not apply
    // to the URL.
    const std::vector<Cookie> now = whole_jar(ctx);
    // If the store left no cookie that differs from the earlier ones, the loop finds none and the
    // jar's last cookie is answered, or undefined for an empty jar.
    for (const Cookie &c : now)
      if (std::ranges::find(before, c) == before.end())
        return postman_cookie_of(c);
    return now.empty() ? Dynamic() : postman_cookie_of(now.back());
  }
};

PmHandle new_cookie_jar() { return std::make_shared<PmCookieJar>(); }

// ----- root

class Postman final : public PmClass {
public:
  std::string_view class_name() const override { return "Postman"; }
  // Empty in a run that has no response. Its presence also decides how the request is shown, with
  // the auth's header and the headers that were sent, so it has to be set before request_object()
  // first runs.
  PmHandle response;
  // What the members below are made of: each is made when a script first reads it, then
  // kept; most scripts read one or two of them.
  std::optional<std::string> environment_name;
  std::vector<std::string> location;
  std::optional<std::string> location_current;
  std::optional<Dynamic> info_map;
  // Not owned, and read only when a script first asks for pm.info, so it has to stay valid until
  // then.
  const ScriptRunInfo *run_info = nullptr;

  // Shared by pm.cookies and pm_root_cookies, so both work on the same list however it was first
  // reached.
  const PmHandle &cookie_list() {
    if (!cookies)
      cookies = std::make_shared<CookieList>();
    return cookies;
  }
  // pm.request is made when a script first reads it, then kept: most scripts never do, and it
  // costs a URL parse and a header list. It is made from what the run began with.
  PmHandle request;
  Dynamic request_source;
  // Not owned. It is read at the first use of pm.request and then cleared, so it must live that
  // long, and later changes to it no longer show in the request.
  const RequestState *request_state = nullptr;
  std::vector<HeaderPair> sent_headers;
  std::optional<Dynamic> request_body_spec;

  const PmHandle &request_object() {
    // Null once the request exists, so the object is built at most once. The pointer is saved here
    // because request_state is cleared a few lines below, while the start_ calls still need it.
    const RequestState *state = request ? nullptr : request_state;
    if (state)
      request_source =
          build_req_object(*state, response ? ReqQuery::postman_sent : ReqQuery::written);
    request_state = nullptr;
    if (!request && !request_source.is_unit()) {
      auto made = std::make_shared<Request>(request_source);
      // The order matters: start_headers begins a new list, so the sent headers have to be added
      // after it. The body spec comes last and replaces whatever body the constructor read from
      // the source map.
      if (state) {
        made->start_headers(response ? headers_with_auth(*state) : state->headers);
        made->start_path_variables(state->path_params);
        if (response)
          made->add_sent_headers(sent_headers);
      }
      if (request_body_spec)
        made->start_body(*request_body_spec);
      request = std::move(made);
      request_source = Dynamic();
      request_body_spec.reset();
    }
    return request;
  }
  // The run's package library: without one pm.require is undefined.
  std::shared_ptr<const ScriptPackages> packages;
  // Kept on the root and passed to each pm.require, so what one call leaves in it is there for the
  // next.
  PackageLoads package_loads;

  // Every member is shown: no run hides any of pm's members, so there is no list of hidden
  // names to check here or in own_keys.
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override {
    if (name == "request")
      return request_object() ? pm_value(request) : Dynamic();
    // The data row is a scope of its own: the script may change it, the row stays as it is.
    if (name == "iterationData") {
      if (!iteration_data)
        iteration_data = as_pm_object(own_variable_scope(data_row_map(*run_handles(ctx).setup)));
      return pm_value(iteration_data);
    }
    if (name == "response")
      return response ? pm_value(response) : Dynamic();
    // A null pointer means that member() does not know the name and the search goes on. A pointer
    // to an empty handle means a known member without an object, such as info without data, and
    // reads as undefined.
    if (const PmHandle *m = member(name))
      return *m ? pm_value(*m) : Dynamic();
    if (name == "test")
      return function_value("pm_test");
    if (name == "expect")
      return function_value("chai_expect");
    if (name == "setNextRequest" || name == "sendRequest" || (name == "require" && packages))
      return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    if (name == "sendRequest")
      return pm_send_request(ctx, self, a);
    if (name == "require" && packages)
      return require_package(ctx, self, *packages, package_loads, arg(a, 0));
    // `expect` and `test` can also be read as plain functions in get_property. Both ways end in
    // the same natives, so a script that stores pm.test in a variable gets the same behaviour as
    // one that calls it directly.
    if (name == "expect")
      return call_native(ctx, "chai_expect", one(arg(a, 0).clone()));
    if (name == "test")
      return call_native(ctx, "pm_test", two(arg(a, 0).clone(), arg(a, 1).clone()));
    if (name == "setNextRequest")
      return Execution::set_next(ctx, arg(a, 0));
    return std::nullopt;
  }

  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys = {
        "info",       "vault",         "globals",   "environment", "collectionVariables",
        "variables",  "iterationData", "request",   "response",    "cookies",
        "visualizer", "sendRequest",   "execution", "test",        "expect"};
    // The list names all members first and is then fitted to the run: response goes when there is
    // none, and require is put just before test when there is a package library.
    if (!response)
      std::erase(keys, "response");
    if (packages)
      keys.insert(std::ranges::find(keys, "test"), "require");
    return keys;
  }

private:
  PmHandle environment, globals, collection, variables, iteration_data, execution, info, cookies,
      vault, visualizer;

  // The member of that name, made on its first read; none for another name.
  const PmHandle *member(std::string_view name) {
    // Makes the scope in the given slot once. Later reads return the same object, so its id and
    // its mutation count carry on from one read to the next.
    auto scope = [](PmHandle &m, TierFunctions f, std::optional<std::string> scope_name = {}) {
      if (!m)
        m = std::make_shared<VariableScope>(f, std::move(scope_name));
      return &m;
    };
    // The native names are given by position, in the order get, set, has, unset, clear, object
    // and, for pm.variables only, json. Two swapped names would still compile and call the wrong
    // function.
    if (name == "environment")
      return scope(environment,
                   TierFunctions{"get_env_var", "set_env_var", "env_has", "unset_env_var",
                                 "clear_env_vars", "env_vars_object"},
                   environment_name);
    if (name == "globals")
      return scope(globals,
                   TierFunctions{"get_global_var", "set_global_var", "globals_has",
                                 "unset_global_var", "clear_global_vars", "global_vars_object"});
    if (name == "collectionVariables")
      return scope(collection, TierFunctions{"get_collection_var", "set_collection_var",
                                             "collection_has", "unset_collection_var",
                                             "clear_collection_vars", "collection_vars_object"});
    if (name == "variables")
      return scope(variables,
                   TierFunctions{"vars_get", "set_var", "vars_has", "unset_var", "clear_vars",
                                 "vars_object", "request_local_vars_object"});
    if (name == "execution") {
      // The location is moved out of the root, which is fine only because the check above lets
      // this run once. Code that needs it afterwards has to ask the Execution object.
      if (!execution)
        execution = std::make_shared<Execution>(std::move(location), std::move(location_current));
      return &execution;
    }
    if (name == "info") {
      // The run's own info wins over a ready map. With neither, the handle stays empty and pm.info
      // reads as undefined.
      if (!info && run_info)
        info = std::make_shared<Info>(build_info_object(*run_info));
      else if (!info && info_map)
        info = std::make_shared<Info>(info_map->clone());
      return &info;
    }
    if (name == "cookies")
      return &cookie_list();
    if (name == "vault") {
      if (!vault)
        vault = new_pm_vault();
      return &vault;
    }
    if (name == "visualizer") {
      if (!visualizer)
        visualizer = new_pm_visualizer();
      return &visualizer;
    }
    return nullptr;
  }
};

} // namespace

std::string_view response_json_text(std::string_view body) {
  // A loop, so that several byte order marks in a row all go. The result is a view into the body
  // and must not outlive it.
  while (body.starts_with("\xEF\xBB\xBF"))
    body.remove_prefix(3);
  return body;
}

const PmResponseData *pm_response_data(const Dynamic &v) {
  // The pointer leads into the Response itself. The handle here is gone when the function returns,
  // so the caller has to keep v alive for as long as it reads the data. Any value that is no
  // Response gives null.
  PmHandle h = as_pm_object(v);
  auto *r = dynamic_cast<const Response *>(h.get());
  return r ? &r->data() : nullptr;
}

std::optional<Dynamic> pm_response_display_form(const Dynamic &v) {
  // The temporary handle ends with this line, and it is v that keeps the object alive for the
  // next. A value that is no object gives a null pointer, which the cast passes through, so the
  // answer is none.
  auto *r = dynamic_cast<const Response *>(as_pm_object(v).get());
  return r ? std::optional<Dynamic>(r->display_form()) : std::nullopt;
}

std::optional<Dynamic> pm_request_spec(const Dynamic &v) {
  auto *r = dynamic_cast<const Request *>(as_pm_object(v).get());
  return r ? std::optional<Dynamic>(r->spec()) : std::nullopt;
}

Dynamic pm_response_value(const Dynamic &res) { return pm_value(std::make_shared<Response>(res)); }

PmHandle new_pm_request_from_spec(const CallContext &ctx, const Dynamic &spec) {
  auto request = std::make_shared<Request>(Dynamic(), true);
  request->fill_from_spec(ctx, spec);
  return request;
}
PmHandle new_pm_response_from_options(const Dynamic &res, bool has_body, const Dynamic &cookies,
                                      std::optional<std::string> stream) {
  auto response = std::make_shared<Response>(res);
  response->start_from_options(has_body, cookies, std::move(stream));
  return response;
}

const HeaderRows *pm_request_headers(const Dynamic &v) {
  // The result points to the request's row cache, which the next header_rows() call on the same
  // request rewrites, pm_request_spec's among them. Copy the rows if they have to last.
  PmHandle h = as_pm_object(v);
  auto *r = dynamic_cast<const Request *>(h.get());
  return r ? &r->header_rows() : nullptr;
}

void record_pm_request_changes(const Dynamic &pm, PendingRequestChanges &pending) {
  // Looks at the member and not at request_object(). A request that no script read was never made,
  // so it cannot have changed, and it is not built just to find that out.
  auto *root = dynamic_cast<const Postman *>(as_pm_object(pm).get());
  if (auto *r = root ? dynamic_cast<const Request *>(root->request.get()) : nullptr)
    r->record_changes(pending);
}

Dynamic build_pm_root(PmRunInput input) {
  auto root = std::make_shared<Postman>();
  root->environment_name = std::move(input.environment_name);
  root->request_state = input.req_state;
  // The request comes either from the state, read later, or from this map. An undefined map is
  // replaced by an empty one, because request_object() takes an undefined source to mean that
  // there is no request, and pm.request has to exist here.
  if (!input.req_state)
    root->request_source =
        input.req.is_unit() ? Dynamic::from_map(ScriptMap()) : std::move(input.req);
  // Worked out now, unlike the rest of the request, so the body shown is the one from the start of
  // the run.
  if (input.state)
    root->request_body_spec = body_spec_of(*input.state);
  // An exchange is preferred to a ready res map. Only the exchange knows which headers were sent,
  // so with a map the sent_headers stay empty and pm.request lists no system headers.
  if (input.exchange) {
    root->response = std::make_shared<Response>(*input.exchange, std::move(input.json_body));
    root->sent_headers = input.exchange->sent_headers;
  } else if (input.res)
    root->response = std::make_shared<Response>(*input.res, std::move(input.json_body));
  root->location = std::move(input.location);
  root->location_current = std::move(input.location_current);
  root->run_info = input.run_info;
  if (input.info)
    root->info_map = input.info->clone();
  root->packages = std::move(input.packages);
  return pm_value(root);
}

Dynamic pm_root_response_details(const Dynamic &root) {
  auto *r = dynamic_cast<Postman *>(as_pm_object(root).get());
  auto *response = r ? dynamic_cast<const Response *>(r->response.get()) : nullptr;
  return response ? response->details() : Dynamic();
}

Dynamic pm_root_cookies(const Dynamic &root) {
  // Makes the list object if no script has asked for it yet, but does not read the jar; that waits
  // for the first property or method used on it.
  auto *r = dynamic_cast<Postman *>(as_pm_object(root).get());
  return r ? pm_value(r->cookie_list()) : Dynamic();
}

namespace {

// A listing's entries as [{key, value}] rows, with the kind of each value when asked. The
// members come in newman's order ({type, value, key}; {value, key} for `values`), which scripts
// see when they compare the JSON text.
NativeResult scope_rows(const ScopeListings &s, bool typed) {
  auto listed = SELVOR_TRY(s.stored());
  Array rows;
  if (const ScriptMap *m = map_of(read_through(listed)))
    for (const auto &e : m->entries()) {
      const Dynamic &v = read_through(e.value);
      ScriptMap row;
      // Set before value and key, since the order of the calls is the order in the JSON text. Only
      // numbers and booleans get a kind of their own; a text, a map or null says "any".
      if (typed)
        row.set("type", Dynamic::from_text(v.is_int() || v.is_float() ? "number"
                                           : v.is_bool()              ? "boolean"
                                                                      : "any"));
      row.set("value", v.clone());
      row.set("key", Dynamic::from_text(e.key.view()));
      rows.push_back(Dynamic::from_map(std::move(row)));
    }
  return Dynamic::from_array(std::move(rows));
}

} // namespace

std::optional<NativeResult> scope_property(const ScopeListings &s, std::string_view name) {
  if (name == "id")
    return NativeResult(Dynamic::from_text(s.id->get()));
  if (name == "values")
    return scope_rows(s, false);
  return std::nullopt;
}

std::optional<NativeResult> scope_listing_method(const CallContext &ctx, const PmHandle &self,
                                                 std::string_view name, Args &a,
                                                 const ScopeListings &s) {
  if (name == "toJSON") {
    auto values = SELVOR_TRY(scope_rows(s, true));
    ScriptMap out;
    out.set("id", Dynamic::from_text(s.id->get()));
    out.set("values", std::move(values));
    return NativeResult(Dynamic::from_map(std::move(out)));
  }
  // A new map either way: the target itself is not filled in place.
  if (name == "syncVariablesTo")
    return s.listing();
  if (name == "syncVariablesFrom") {
    if (const ScriptMap *m = map_of(read_through(arg(a, 0))); m && !is_js_null(arg(a, 0))) {
      // Copied before the loop, so that a "set" which touches the source map cannot disturb the
      // iteration. Null and values that are no map sync nothing and still answer undefined.
      const ScriptMap source = m->clone();
      for (const auto &e : source.entries()) {
        // Goes through the object's own "set", so a synced variable is stored and counted like one
        // the script sets itself. It passes no type, so values keep their kind. The first failure
        // ends the loop, and the entries already set remain.
        Args set_args = two(Dynamic::from_text(e.key.view()), read_through(e.value).clone());
        if (auto r = self->call_method(ctx, self, "set", set_args); r && !*r)
          return r;
      }
    }
    return NativeResult(Dynamic());
  }
  if (name == "variables")
    return NativeResult(
        std::unexpected(js_error("Error: `VariableScope#variables` has been discontinued, use "
                                 "`VariableScope#syncVariablesTo` instead.")));
  return std::nullopt;
}

// The marker counts only as the very first characters of the code, with its semicolon. A blank or
// a comment before it leaves the legacy sandbox in force.
bool legacy_sandbox_in_force(std::string_view code) {
  return !code.starts_with("\"use sandbox2\";") && !code.starts_with("'use sandbox2';");
}

// Takes the whole argument list of set(name, value, type), not the value alone: typed_value reads
// positions 1 and 2, and a shorter list gives undefined for what is missing.
Dynamic scope_set_value(const std::vector<Dynamic> &args) { return typed_value(args); }

PmHandle new_legacy_tests() { return std::make_shared<LegacyTests>(); }

std::vector<TestResult> legacy_test_rows(const PmHandle &tests) {
  std::vector<TestResult> rows;
  // An empty handle or an object of another class gives no rows and is no error.
  auto *t = dynamic_cast<const LegacyTests *>(tests.get());
  if (!t)
    return rows;
  for (const auto &[name, value] : t->entries) {
    TestResult r;
    r.name = name;
    // Any truthy value passes, not just true: 1 and "ok" do, 0 and an empty text do not. For an
    // entry of 0 the row says "AssertionError: expected 0 to be truthy".
    r.passed = js_truthy_value(read_through(value));
    if (!r.passed)
      r.error = "AssertionError: expected " + js_string_of(value) + " to be truthy";
    rows.push_back(std::move(r));
  }
  return rows;
}

} // namespace selvor::script::postman
