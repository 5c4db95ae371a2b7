#include "script/postman/pm_sdk.h"

#include "domain/dynamic/random_source.h"
#include "domain/response/reason_phrase.h"
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_classes.h"
#include "script/postman/pm_list.h"
#include "script/postman/pm_request_body.h"
#include "script/postman/pm_small_objects.h"
#include "script/postman/pm_url.h"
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

constexpr std::array<std::string_view, 13> class_names = {
    "VariableScope", "Request",      "Response",   "Url",         "CookieList",
    "HeaderList",    "PropertyList", "Collection", "RequestBody", "Header",
    "Cookie",        "QueryParam",   "Item"};

const Dynamic *entry(const Dynamic &map, std::string_view key) {
  const ScriptMap *m = map_of(map);
  const Dynamic *v = m && !is_js_null(map) ? m->find(key) : nullptr;
  return v && !read_through(*v).is_unit() ? &read_through(*v) : nullptr;
}

std::string_view class_of(const Dynamic &v) {
  PmHandle h = as_pm_object(v);
  return h ? h->class_name() : std::string_view();
}

Dynamic texts(const std::vector<std::string> &parts) {
  Array out;
  for (const auto &p : parts)
    out.push_back(Dynamic::from_text(p));
  return Dynamic::from_array(std::move(out));
}

// QueryParam.parse: a piece without "=" has the value null.
Dynamic query_param_parse(const Dynamic &value) {
  return Dynamic::from_array(parse_query_text(js_string_of(value)));
}

// Url.parse: the raw argument and the parts the Url's own reading finds, placeholders kept
// whole; a part that is not there is undefined, and the query pieces stay "name=value".
Dynamic url_parse_map(const Dynamic &value) {
  const ParsedUrlText parts = parse_url_text(js_string_of(value));
  auto text = [](const std::optional<std::string> &t) {
    return t ? Dynamic::from_text(*t) : Dynamic();
  };
  auto list = [](const std::optional<std::vector<std::string>> &l) {
    return l ? texts(*l) : Dynamic();
  };
  ScriptMap m;
  m.set("raw", read_through(value).clone());
  m.set("protocol", text(parts.protocol));
  m.set("port", text(parts.port));
  m.set("hash", text(parts.hash));
  m.set("host", list(parts.host));
  m.set("path", list(parts.path));
  m.set("query", list(parts.query));
  return Dynamic::from_map(std::move(m));
}

// The items as a query text, as a query list writes itself: disabled items left out, a
// value that is no text without "=", "&" and "#" escaped.
Dynamic query_param_unparse(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (!v.is(Kind::array))
    return Dynamic::from_text("");
  Array items;
  for (const Dynamic &item : v.as_array())
    items.push_back(read_through(item).clone());
  return Dynamic::from_text(query_text(items));
}

// The header list's reading of a value (lines of text, an array of items, a map of names),
// as rows of key and value texts.
HeaderRows rows_from(const Dynamic &value) {
  PmList list(PmListKind::header);
  list.populate(value);
  HeaderRows rows;
  for (const Dynamic &item : list.items()) {
    const Dynamic *k = item_field(item, "key");
    const Dynamic *v = item_field(item, "value");
    rows.emplace_back(k ? js_string_of(*k) : "", v ? script_value_to_text(*v) : "");
  }
  return rows;
}

Dynamic rows_value(const HeaderRows &rows) {
  Array out;
  for (const auto &[k, v] : rows) {
    ScriptMap m;
    m.set("key", Dynamic::from_text(k));
    m.set("value", Dynamic::from_text(v));
    out.push_back(Dynamic::from_map(std::move(m)));
  }
  return Dynamic::from_array(std::move(out));
}

// The bytes of a Response's stream option: a Buffer, a blob, the {data: [bytes]} of a Buffer's
// JSON form (only its integers, each its lowest 8 bits) or a text's UTF-8; none for another value.
std::optional<std::string> stream_bytes_of(const Dynamic &value) {
  if (auto bytes = buffer_bytes_of(value))
    return bytes;
  if (value.is(Kind::blob))
    return std::string(value.as_blob().begin(), value.as_blob().end());
  if (const Dynamic *data = entry(value, "data"); data && data->is(Kind::array)) {
    std::string bytes;
    for (const Dynamic &item : data->as_array())
      if (read_through(item).is_int())
        bytes.push_back(static_cast<char>(read_through(item).as_int() & 0xff));
    return bytes;
  }
  if (value.is(Kind::string))
    return script_value_to_text(value);
  return std::nullopt;
}

// A Response from {code, reason or status, header, body, stream, responseTime}.
Dynamic response_from_options(const Dynamic &options) {
  ScriptMap res;
  const Dynamic *code = entry(options, "code");
  if (code)
    res.set("status", code->clone());
  std::string status = "Unknown";
  if (const Dynamic *reason = entry(options, "reason"))
    status = script_value_to_text(*reason);
  else if (const Dynamic *given = entry(options, "status"))
    status = script_value_to_text(*given);
  else if (code && code->is_int() && code->as_int() >= 0 && code->as_int() <= 65535 &&
           !reason_phrase(static_cast<std::uint16_t>(code->as_int())).empty())
    status = std::string(reason_phrase(static_cast<std::uint16_t>(code->as_int())));
  res.set("statusText", Dynamic::from_text(status));
  if (const Dynamic *body = entry(options, "body"))
    res.set("text", Dynamic::from_text(script_value_to_text(*body)));
  if (const Dynamic *time = entry(options, "responseTime"))
    res.set("responseTime", time->clone());
  if (const Dynamic *header = entry(options, "header"))
    res.set("headerRows", rows_value(rows_from(*header)));
  const Dynamic *cookies = entry(options, "cookie");
  const Dynamic *stream = entry(options, "stream");
  return pm_value(new_pm_response_from_options(
      Dynamic::from_map(std::move(res)), entry(options, "body") != nullptr,
      cookies ? cookies->clone() : Dynamic(), stream ? stream_bytes_of(*stream) : std::nullopt));
}

// new Header(value, key), new Header("Name: value") or new Header({key, value}): the item a
// header list makes of the arguments, marked as the SDK's.
Dynamic header_item(const Args &a) {
  const PmList headers(PmListKind::header);
  Dynamic item = headers.to_item(arg_or_undefined(a, 0), a.size() > 1 ? &a[1] : nullptr);
  if (ScriptMap *m = item.is(Kind::map) ? &item.as_map() : nullptr) {
    ScriptMap proto;
    proto.set("__js_name", Dynamic::from_text("PostmanHeader"));
    m->set("__js_proto", Dynamic::from_map(std::move(proto)));
  }
  return item;
}

// A variable scope of its own: the SDK's new VariableScope touches no tier of the run.
class LocalScope final : public PmClass {
public:
  std::string_view class_name() const override { return "VariableScope"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "set", "has", "unset", "clear", "toObject", "replaceIn"})
      if (name == m)
        return bound_pm_method(self, name);
    for (std::string_view m : scope_listing_names)
      if (name == m)
        return bound_pm_method(self, name);
    if (name == "mutations")
      return pm_value(new_mutation_tracker(mutations_));
    if (auto r = scope_property(listings(), name))
      return std::move(*r);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    if (auto r = scope_listing_method(ctx, self, name, a, listings()))
      return r;
    const std::string key = js_string_of(arg_or_undefined(a, 0));
    if (name == "get") {
      const Dynamic *v = values_.find(key);
      return NativeResult(v ? v->clone() : Dynamic());
    }
    if (name == "set") {
      values_.set(scrivel::ImmutableString(key), scope_set_value(a));
      ++*mutations_;
      return NativeResult(Dynamic());
    }
    if (name == "replaceIn") {
      const Dynamic &text = read_through(arg_or_undefined(a, 0));
      if (!text.is_string())
        return NativeResult(text.clone());
      return NativeResult(Dynamic::from_text(replace_own_tokens(text.as_string().view())));
    }
    if (name == "has")
      return NativeResult(Dynamic::from_bool(values_.find(key) != nullptr));
    if (name == "unset") {
      values_.remove(key);
      ++*mutations_;
      return NativeResult(Dynamic());
    }
    if (name == "clear") {
      values_.clear();
      return NativeResult(Dynamic());
    }
    if (name == "toObject")
      return NativeResult(Dynamic::from_map(values_.clone()));
    return std::nullopt;
  }
  Dynamic plain_map() const override { return Dynamic::from_map(values_.clone()); }
  ScriptMap values_;

private:
  // {{name}} of one of this scope's variables becomes its value's text; other tokens stay, as
  // the SDK's scope leaves what it does not hold for another to fill.
  std::string replace_own_tokens(std::string_view text) const {
    std::string out;
    std::size_t done = 0;
    for (std::size_t open = text.find("{{"); open != std::string_view::npos;
         open = text.find("{{", open + 1)) {
      const std::size_t close = text.find_first_of("{}", open + 2);
      if (close == std::string_view::npos)
        break;
      if (text[close] == '{' || !text.substr(close).starts_with("}}"))
        continue;
      const Dynamic *v = values_.find(text.substr(open + 2, close - open - 2));
      if (!v)
        continue;
      out.append(text.substr(done, open - done));
      out += js_string_of(*v);
      done = close + 2;
      open = close + 1;
    }
    out.append(text.substr(done));
    return out;
  }
  ScopeListings listings() const {
    auto all = [this] { return NativeResult(Dynamic::from_map(values_.clone())); };
    return {&id_, all, all};
  }
  LazyUuid id_;
  std::shared_ptr<std::uint64_t> mutations_ = std::make_shared<std::uint64_t>(0);
};

// From [{key, value}], {values: [...]} or a plain object; a repeated key keeps its first place.
Dynamic variable_scope_from(const Dynamic &argument) {
  auto scope = std::make_shared<LocalScope>();
  const Dynamic *source = &argument;
  if (const ScriptMap *m = map_of(argument); m && !is_js_null(argument)) {
    if (const Dynamic *values = m->find("values")) {
      source = &read_through(*values);
    } else {
      for (const auto &e : m->entries())
        scope->values_.set(e.key, read_through(e.value).clone());
      return pm_value(scope);
    }
  }
  if (source->is(Kind::array))
    for (const Dynamic &item : source->as_array())
      if (const Dynamic *key = entry(read_through(item), "key")) {
        const Dynamic *v = entry(read_through(item), "value");
        scope->values_.set(scrivel::ImmutableString(script_value_to_text(*key)),
                           v ? v->clone() : Dynamic());
      }
  return pm_value(scope);
}

} // namespace

std::string new_uuid() {
  // Every pm object has an id and a script run builds several: the system's random bytes are
  // drawn for many ids at once, not with a call per id.
  thread_local std::array<std::uint8_t, 16 * 32> pool{};
  thread_local std::size_t used = pool.size();
  if (used == pool.size()) {
    if (!system_random_fill(pool))
      return {};
    used = 0;
  }
  std::array<std::uint8_t, 16> b{};
  std::copy_n(pool.begin() + static_cast<std::ptrdiff_t>(used), b.size(), b.begin());
  used += b.size();
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  std::string out;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    append_hex_byte(out, b[i]);
  }
  return out;
}

namespace {

class Collection final : public PmClass {
public:
  std::string_view class_name() const override { return "Collection"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    if (name == "id")
      return Dynamic::from_text(id);
    if (name == "items")
      return items.clone();
    return Dynamic();
  }
  std::string id;
  Dynamic items;
};

// {item: [...], id}: each item a copy of its map, with its request made a Request object.
Dynamic collection_from(const CallContext &ctx, const Dynamic &spec) {
  auto c = std::make_shared<Collection>();
  Array sources;
  if (const Dynamic *item = entry(spec, "item")) {
    if (item->is(Kind::array))
      for (const Dynamic &e : item->as_array())
        sources.push_back(read_through(e).clone());
    else
      sources.push_back(item->clone());
  }
  Array items;
  for (Dynamic &s : sources) {
    ScriptMap m = map_of(s) && !is_js_null(s) ? map_of(s)->clone() : ScriptMap();
    if (Dynamic *request = m.find("request"))
      *request = pm_value(new_pm_request_from_spec(ctx, *request));
    items.push_back(Dynamic::from_map(std::move(m)));
  }
  // A list, as the SDK's PropertyList: scripts call count, each and get on it.
  c->items = pm_value(std::make_shared<PmList>(PmListKind::plain, std::move(items)));
  const Dynamic *id = entry(spec, "id");
  c->id = id ? js_string_of(*id) : new_uuid();
  return pm_value(c);
}

struct Static {
  std::string_view owner, method;
};
constexpr Static statics[] = {
    {"Url", "isUrl"},
    {"Url", "parse"},
    {"Request", "isRequest"},
    {"Response", "isResponse"},
    {"RequestBody", "isRequestBody"},
    {"VariableScope", "isVariableScope"},
    {"Collection", "isCollection"},
    {"PropertyList", "isPropertyList"},
    {"CookieList", "isCookieList"},
    {"HeaderList", "isHeaderList"},
    {"Header", "isHeader"},
    {"Cookie", "isCookie"},
    {"QueryParam", "parse"},
    {"QueryParam", "unparse"},
};

class SdkConstructor final : public PmClass {
public:
  explicit SdkConstructor(std::string_view name) : name_(name) {}
  std::string_view class_name() const override { return name_; }
  // A constructor is a function to scripts (typeof gives "function"), though calling it
  // without new fails.
  bool is_callable() const override { return true; }
  std::string text_form() const override {
    return "function " + std::string(name_) + "() { [native code] }";
  }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "name")
      return Dynamic::from_text(name_);
    if (has_static(name))
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view method, Args &a) override {
    if (!has_static(method))
      return std::nullopt;
    const Dynamic &v = arg_or_undefined(a, 0);
    const std::string_view of = class_of(v);
    if (method == "parse")
      return NativeResult(name_ == "Url" ? url_parse_map(v) : query_param_parse(v));
    if (method == "unparse")
      return NativeResult(query_param_unparse(v));
    return NativeResult(Dynamic::from_bool(is_instance(v, of)));
  }
  std::optional<NativeResult> construct(const CallContext &ctx, const PmHandle &,
                                        Args &a) override {
    if (name_ == "Url") {
      auto url = new_url_from_text("");
      url->fill(&ctx, arg_or_undefined(a, 0));
      return NativeResult(pm_value(url));
    }
    if (name_ == "Header")
      return NativeResult(header_item(a));
    if (name_ == "Request")
      return NativeResult(pm_value(new_pm_request_from_spec(ctx, arg_or_undefined(a, 0))));
    if (name_ == "Response")
      return NativeResult(response_from_options(arg_or_undefined(a, 0)));
    if (name_ == "HeaderList") {
      auto list = std::make_shared<PmList>(PmListKind::header);
      list->populate(arg_or_undefined(a, 1));
      return NativeResult(pm_value(list));
    }
    if (name_ == "CookieList") {
      auto list = std::make_shared<PmList>(PmListKind::cookie);
      if (arg_or_undefined(a, 1).is(Kind::array))
        for (const Dynamic &e : arg_or_undefined(a, 1).as_array())
          list->add(e);
      return NativeResult(pm_value(list));
    }
    if (name_ == "RequestBody")
      return NativeResult(pm_value(new_request_body(&ctx, arg_or_undefined(a, 0))));
    if (name_ == "Collection")
      return NativeResult(collection_from(ctx, arg_or_undefined(a, 0)));
    if (name_ == "VariableScope")
      return NativeResult(variable_scope_from(arg_or_undefined(a, 0)));
    return std::nullopt;
  }

private:
  // By the class behind the object, never by its properties.
  bool is_instance(const Dynamic &v, std::string_view of) const {
    auto list = as_pm_list(v);
    const bool cookie_wrapper = of == "CookieList" && !list;
    if (name_ == "PropertyList")
      return list || cookie_wrapper;
    if (name_ == "CookieList")
      return cookie_wrapper || (list && list->kind() == PmListKind::cookie);
    if (name_ == "HeaderList")
      return list && list->kind() == PmListKind::header;
    if (name_ == "RequestBody")
      return as_request_body(v) != nullptr;
    if (name_ == "Header" || name_ == "Cookie")
      return false;
    // A constructor object bears its class's name without being one of its objects.
    return of == name_ && !list &&
           !std::dynamic_pointer_cast<SdkConstructor>(as_pm_object(read_through(v)));
  }
  bool has_static(std::string_view method) const {
    return std::ranges::any_of(
        statics, [&](const Static &s) { return s.owner == name_ && s.method == method; });
  }
  std::string_view name_;
};

class SdkModule final : public PmClass {
public:
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    for (std::string_view n : class_names)
      if (n == name)
        return pm_value(std::make_shared<SdkConstructor>(n));
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override {
    return {class_names.begin(), class_names.end()};
  }
};

constexpr std::string_view static_names[] = {"isUrl",        "parse",          "unparse",
                                             "isRequest",    "isResponse",     "isVariableScope",
                                             "isCollection", "isPropertyList", "isCookieList",
                                             "isHeaderList", "isHeader",       "isCookie"};

} // namespace

Dynamic sdk_module_object() { return pm_value(std::make_shared<SdkModule>()); }

std::span<const scrivel::NativeFnDesc> pm_sdk_functions() {
  static const std::vector<scrivel::NativeFnDesc> table = pm_method_functions(static_names);
  return table;
}

} // namespace selvor::script::postman
