/*
 * Models a request body as a map of entries in which "mode" names the entry that holds the data.
 * fill turns whatever a script gives (a string, a map or another body) into that fixed set of
 * entries, using spec_field to read each kind of source alike. The text form, the emptiness test
 * and the plain map are all computed from the entries on demand, so a direct property write shows
 * up in them at once.
 */
#include "script/postman/pm_request_body.h"

#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_list.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>

namespace selvor::script::postman {

namespace {

using scrivel::ScriptMap;
using Args = std::vector<Dynamic>;

// Names that read as bound methods. Keep them in step with call_method: a name listed only here
// could be read as a function but would fail when called.
constexpr std::array<std::string_view, 4> body_methods = {"update", "toString", "isEmpty",
                                                          "toJSON"};
constexpr std::array<std::string_view, 5> body_modes = {"raw", "file", "graphql", "formdata",
                                                        "urlencoded"};

bool is_unset(const Dynamic &v) { return read_through(v).is_unit(); }

} // namespace

std::optional<Dynamic> spec_field(const CallContext *ctx, const Dynamic &spec,
                                  std::string_view name) {
  const Dynamic &s = read_through(spec);
  // A body is read straight from its entries, which works without a call context and cannot pick
  // up a method such as "update" as a field.
  if (auto body = as_request_body(s)) {
    const Dynamic *v = body->entries().find(name);
    if (!v || read_through(*v).is_unit())
      return std::nullopt;
    return read_through(*v).clone();
  }
  if (PmHandle h = as_pm_object(s)) {
    // Other pm objects compute properties through get_property, which needs a context; without one
    // the field counts as absent. A failed read also counts as absent, so the error does not reach
    // the script.
    if (!ctx)
      return std::nullopt;
    auto r = h->get_property(*ctx, h, name);
    if (!r || read_through(*r).is_unit())
      return std::nullopt;
    return read_through(*r).clone();
  }
  const ScriptMap *m = is_js_null(s) ? nullptr : map_of(s);
  const Dynamic *v = m ? m->find(name) : nullptr;
  if (!v)
    return std::nullopt;
  return read_through(*v).clone();
}

// Normalises the source into local values first and replaces entries_ only at the end. This order
// matters because the source may be this very body, as in body.update(body).
void RequestBody::fill(const CallContext *ctx, const Dynamic &given) {
  const Dynamic &g = read_through(given);
  Dynamic spec;
  // A bare string is shorthand for a raw body: "hi" is handled as {mode: "raw", raw: "hi"}.
  if (string_of(g)) {
    ScriptMap m;
    m.set("mode", Dynamic::from_text("raw"));
    m.set("raw", g.clone());
    spec = Dynamic::from_map(std::move(m));
  } else {
    spec = g.clone();
  }
  auto field = [&](std::string_view name) {
    auto v = spec_field(ctx, spec, name);
    return v ? std::move(*v) : Dynamic();
  };
  const Dynamic mode_value = field("mode");
  // Without a mode nothing is changed: update() with no argument keeps the current content, and a
  // new body stays without entries.
  if (!js_truthy_value(mode_value))
    return;
  // The mode is matched without regard to ASCII case, and an unknown one falls back to raw:
  // "FormData" gives "formdata", "xml" gives "raw".
  std::string mode = ascii_lower(js_string_of(mode_value));
  if (std::find(body_modes.begin(), body_modes.end(), mode) == body_modes.end())
    mode = "raw";
  Dynamic raw = field("raw"), urlencoded = field("urlencoded"), formdata = field("formdata"),
          file = field("file"), graphql = field("graphql");
  auto list_of = [](PmListKind kind, const Dynamic *from) {
    auto list = std::make_shared<PmList>(kind);
    if (from)
      list->populate(*from);
    return pm_value(list);
  };
  // Data given for a mode is kept even when another mode is selected. The selected list mode gets
  // an empty list when no data came, so a script has a list to add to.
  if (js_truthy_value(urlencoded))
    urlencoded = list_of(PmListKind::param, &urlencoded);
  else if (mode == "urlencoded")
    urlencoded = list_of(PmListKind::param, nullptr);
  if (js_truthy_value(formdata))
    formdata = list_of(PmListKind::form_param, &formdata);
  else if (mode == "formdata")
    formdata = list_of(PmListKind::form_param, nullptr);
  // Only these three keys are carried over. From {query: "q", extra: 1} come query "q" and two
  // unset values, while extra is dropped.
  if (js_truthy_value(graphql)) {
    ScriptMap m;
    for (std::string_view k : {"query", "operationName", "variables"}) {
      auto v = spec_field(ctx, graphql, k);
      m.set(scrivel::ImmutableString(k), v ? std::move(*v) : Dynamic());
    }
    graphql = Dynamic::from_map(std::move(m));
  } else if (mode == "graphql") {
    graphql = Dynamic::from_map(ScriptMap());
  }
  // A file given as a plain path becomes {src: path}, the shape is_empty reads.
  if (string_of(file)) {
    ScriptMap m;
    m.set("src", file.clone());
    file = Dynamic::from_map(std::move(m));
  }
  if (mode == "raw" && !js_truthy_value(raw))
    raw = Dynamic::from_text("");
  Dynamic options = field("options");
  const ScriptMap *options_map = is_js_null(options) ? nullptr : map_of(options);
  ScriptMap entries;
  entries.set("mode", Dynamic::from_text(mode));
  entries.set("raw", std::move(raw));
  entries.set("urlencoded", std::move(urlencoded));
  entries.set("formdata", std::move(formdata));
  entries.set("file", std::move(file));
  entries.set("graphql", std::move(graphql));
  // Only a plain map is kept as options, as a copy; a pm object or other value leaves options
  // unset.
  entries.set("options", options_map && !as_pm_object(options)
                             ? Dynamic::from_map(options_map->clone())
                             : Dynamic());
  entries.set("disabled", field("disabled"));
  // Replaces the whole map, so properties a script had added by assignment are gone after a
  // successful fill.
  entries_ = std::move(entries);
}

std::string RequestBody::mode() const {
  const Dynamic *m = entries_.find("mode");
  return m ? js_string_of(*m) : std::string();
}

// Only raw and urlencoded bodies have a text; the file, formdata and graphql modes give an empty
// string.
std::string RequestBody::text_form() const {
  if (!entries_.find("mode"))
    return {};
  const std::string m = mode();
  if (m == "raw") {
    const Dynamic *raw = entries_.find("raw");
    return !raw || is_js_nullish(*raw) ? std::string() : js_string_of(*raw);
  }
  if (m == "urlencoded") {
    const Dynamic *list = entries_.find("urlencoded");
    auto l = list ? as_pm_list(*list) : nullptr;
    return l ? query_text(l->items()) : std::string();
  }
  return {};
}

bool RequestBody::is_empty() const {
  const std::string m = mode();
  if (m.empty())
    return true;
  // The mode doubles as the key of its data. A missing or falsy value there means empty, whatever
  // the other entries hold.
  const Dynamic *data = entries_.find(m);
  if (!data || !js_truthy_value(*data))
    return true;
  if (m == "file") {
    const Dynamic *src = item_field(*data, "src");
    const Dynamic *content = item_field(*data, "content");
    return !(src && js_truthy_value(*src)) && !(content && js_truthy_value(*content));
  }
  const Dynamic &d = read_through(*data);
  if (string_of(d))
    return script_value_to_text(d).empty();
  if (auto list = as_pm_list(d))
    return list->items().empty();
  if (const ScriptMap *map = map_of(d); map && !as_pm_object(d))
    return map->size() == 0;
  // Truthy data of another kind, such as a pm object that is no list, counts as content.
  return false;
}

// Unset entries are left out, as in own_keys, so both show the same keys. Nested pm objects are
// turned into their own plain form, which leaves no live list in the result.
Dynamic RequestBody::plain_map() const {
  ScriptMap out;
  for (const auto &e : entries_.entries()) {
    if (is_unset(e.value))
      continue;
    if (PmHandle h = as_pm_object(e.value))
      out.set(e.key, h->plain_map());
    else
      out.set(e.key, e.value.clone());
  }
  return Dynamic::from_map(std::move(out));
}

std::vector<std::string> RequestBody::own_keys() const {
  std::vector<std::string> keys;
  for (const auto &e : entries_.entries())
    if (!is_unset(e.value))
      keys.push_back(e.key.str());
  return keys;
}

NativeResult RequestBody::get_property(const CallContext &, const PmHandle &self,
                                       std::string_view name) {
  // Entries come before methods, so an assigned property hides a method of the same name when
  // read.
  if (const Dynamic *v = entries_.find(name))
    return v->clone();
  for (std::string_view m : body_methods)
    if (name == m)
      return bound_pm_method(self, name);
  return Dynamic();
}

NativeResult RequestBody::set_property(const CallContext &, const PmHandle &, std::string_view name,
                                       Dynamic value) {
  entries_.set(scrivel::ImmutableString(name), std::move(value));
  return Dynamic();
}

std::optional<NativeResult> RequestBody::call_method(const CallContext &ctx, const PmHandle &,
                                                     std::string_view name, Args &a) {
  if (name == "toString")
    return NativeResult(Dynamic::from_text(text_form()));
  if (name == "isEmpty")
    return NativeResult(Dynamic::from_bool(is_empty()));
  if (name == "toJSON")
    return NativeResult(plain_map());
  if (name == "update") {
    const Dynamic none;
    fill(&ctx, a.empty() ? none : a[0]);
    return NativeResult(Dynamic());
  }
  return std::nullopt;
}

// ctx may be null; a spec that is a pm object other than a body then yields no mode, and the new
// body has no entries.
std::shared_ptr<RequestBody> new_request_body(const CallContext *ctx, const Dynamic &spec) {
  auto body = std::make_shared<RequestBody>();
  body->fill(ctx, spec);
  return body;
}

// Null for a value that is no pm object and for a pm object of another class; otherwise the result
// shares ownership with the value.
std::shared_ptr<RequestBody> as_request_body(const Dynamic &value) {
  return std::dynamic_pointer_cast<RequestBody>(as_pm_object(value));
}

} // namespace selvor::script::postman
