/*
 * Builds the values behind the old Postman sandbox's globals. legacy_object_globals makes them
 * once per call from maps copied beforehand and from pm's root object. The `postman` object shares
 * two of those snapshots with the `environment` and `globals` values, so a write through it
 * changes what they show and is then passed on to pm's own scope. Reads through `postman` go to
 * pm's scope, while reads of a snapshot stay with the copy. Uses are reported by name through one
 * helper before the answer is worked out; listing keys or taking a plain map reports nothing.
 */
#include "script/postman/pm_legacy.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_small_objects.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <optional>

namespace selvor::script::postman {

namespace {

using scrivel::Kind;
using scrivel::ScriptMap;
using Args = std::vector<Dynamic>;

// The result is dropped on purpose, an error included, so a report that fails cannot break the
// script's own read or call. Nothing here remembers earlier reports: the name is sent again on
// each use.
void note(const CallContext &ctx, const std::string &name) {
  Args a;
  a.push_back(Dynamic::from_text(name));
  (void)call_native(ctx, "pm_legacy_use", std::move(a));
}

// Script calls may pass fewer arguments than a method reads, so an index past the end gives a
// shared undefined value instead of reading outside the vector. The reference points into `a` or
// at the static, so clone it before `a` changes.
const Dynamic &legacy_arg(const Args &a, std::size_t i) {
  static const Dynamic none;
  return i < a.size() ? a[i] : none;
}

// The legacy `cheerio`: loading or calling it gives a document that answers nothing, so a
// script that selects in a page reads undefined instead of failing.
class LegacyCheerio final : public PmClass {
public:
  // What require gives is no legacy use.
  explicit LegacyCheerio(bool legacy) : legacy_(legacy) {}
  std::string_view class_name() const override { return "Object"; }
  // `load` can be read without being called (`const load = cheerio.load`), so it comes back as a
  // method bound to this object; other names are undefined.
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override {
    note(ctx);
    return name == "load" ? bound_pm_method(self, name) : Dynamic();
  }
  // An empty optional says there is no such method, which differs from a result that holds
  // undefined. The other classes below keep the same distinction, and scope_call and member_call
  // rely on it.
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &) override {
    note(ctx);
    if (name != "load")
      return std::nullopt;
    return NativeResult(pm_value(new_inert_object()));
  }
  // Both `cheerio(html)` and `cheerio.load(html)` work. Each call makes a new inert object, and
  // the arguments are not looked at.
  bool is_callable() const override { return true; }
  std::optional<NativeResult> invoke(const CallContext &ctx, const PmHandle &, Args &) override {
    note(ctx);
    return NativeResult(pm_value(new_inert_object()));
  }

private:
  // This member hides the free function of the same name inside the class, which is why the call
  // has to be qualified with `postman::`.
  void note(const CallContext &ctx) const {
    if (legacy_)
      postman::note(ctx, "cheerio");
  }
  bool legacy_;
};

// A copy of a variable tier taken when the legacy globals are made, before the script runs:
// later changes through pm do not show, and listing it shows the copy before any read.
class LegacySnapshot final : public PmClass {
public:
  LegacySnapshot(std::string name, ScriptMap entries)
      : name_(std::move(name)), entries_(std::move(entries)) {}
  std::string_view class_name() const override { return "Object"; }

  // The value is cloned because find gives a pointer into the entries, which a later set or remove
  // may invalidate. An unknown key reads as undefined.
  NativeResult get_property(const CallContext &ctx, const PmHandle &,
                            std::string_view key) override {
    note(ctx, name_);
    const Dynamic *v = entries_.find(key);
    return v ? v->clone() : Dynamic();
  }
  // An assignment such as `environment.x = 1` changes this copy and stops there; pm's scope does
  // not see it. postman.setEnvironmentVariable is the way that updates both.
  NativeResult set_property(const CallContext &ctx, const PmHandle &, std::string_view key,
                            Dynamic value) override {
    note(ctx, name_);
    entries_.set(scrivel::ImmutableString(key), std::move(value));
    return Dynamic();
  }
  // remove(key) takes an entry out and gives its value; newman's snapshots have no methods,
  // so no script written for it calls this.
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    // Answered before the report below, so remove leaves no deprecation notice, while any other
    // method name is reported and then refused.
    if (name == "remove") {
      const std::string key = js_string_of(legacy_arg(a, 0));
      // Take the clone before the removal: `v` points into the entries and would dangle
      // afterwards. With {a: 1}, remove("a") gives 1 and a second call gives undefined.
      const Dynamic *v = entries_.find(key);
      Dynamic removed = v ? v->clone() : Dynamic();
      entries_.remove(key);
      return NativeResult(std::move(removed));
    }
    note(ctx, name_);
    return std::nullopt;
  }
  // There is no CallContext here, so a report could not be sent even if one were wanted.
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    for (const auto &e : entries_.entries())
      keys.push_back(e.key.str());
    return keys;
  }
  // A clone, so whoever changes the map they receive leaves the snapshot as it was.
  Dynamic plain_map() const override { return Dynamic::from_map(entries_.clone()); }

  // The interface's writes keep the snapshot in step, as the legacy sandbox did.
  void set(const std::string &key, Dynamic value) {
    entries_.set(scrivel::ImmutableString(key), std::move(value));
  }
  // Like set and clear, this touches the copy alone; PostmanLegacy makes the matching call on pm's
  // scope itself.
  void remove(const std::string &key) { entries_.remove(key); }
  void clear() { entries_ = ScriptMap(); }

private:
  std::string name_;
  ScriptMap entries_;
};

// Gives the native function behind a tv4 member. Two members share tv4_validate_result, and
// call_method tells them apart with an extra flag. The views point at literals, so they stay valid
// after the return.
std::optional<std::string_view> tv4_member(std::string_view key) {
  if (key == "validate")
    return "tv4_validate";
  if (key == "validateResult" || key == "validateMultiple")
    return "tv4_validate_result";
  if (key == "addSchema")
    return "tv4_add_schema";
  return std::nullopt;
}

// Members that scripts may name but that have no native function here. Reading one still gives a
// method, so the failure comes when it is called, as a TypeError that names the member.
bool tv4_not_carried(std::string_view key) {
  static constexpr std::string_view names[] = {
      "getSchema", "getSchemaMap", "getSchemaUris",    "getMissingUris", "dropSchemas",
      "freshApi",  "reset",        "addFormat",        "defineKeyword",  "defineError",
      "language",  "addLanguage",  "setErrorReporter", "normSchema",     "resolveUrl"};
  return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

// tv4, xml2Json and Backbone as values (`typeof tv4`, `const parse = xml2Json`): calling
// xml2Json reads XML as the old sandbox did, and tv4 held in a variable keeps its validating
// members. Their calls and members in a script are translated to the libraries' own functions.
class LegacyLibrary final : public PmClass {
public:
  // `callable` decides whether the value itself can be called: legacy_object_globals sets it for
  // xml2Json and leaves it off for tv4 and Backbone.
  LegacyLibrary(std::string name, bool callable) : name_(std::move(name)), callable_(callable) {}
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view key) override {
    note(ctx, name_);
    // tv4 held as a value (`const t = tv4`) keeps its members.
    if (name_ == "tv4" && key == "error")
      return call_native(ctx, "tv4_error", {});
    // The library name is part of both tests, so members of xml2Json and Backbone read as
    // undefined. `error` is handled above because it is data: it is fetched by a native call on
    // each read, not handed out as a method.
    if (name_ == "tv4" && (tv4_member(key) || tv4_not_carried(key)))
      return bound_pm_method(self, key);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view key, Args &a) override {
    if (name_ != "tv4")
      return std::nullopt;
    note(ctx, name_);
    if (tv4_not_carried(key))
      return NativeResult(std::unexpected(js_error("TypeError: tv4." + std::string(key) +
                                                   " is not supported in Selvor's scripts")));
    const auto native = tv4_member(key);
    if (!native)
      return std::nullopt;
    // Two arguments are pushed even when the script gave fewer, so the native function sees a
    // fixed count: `t.validate(data)` passes data and undefined.
    Args args;
    args.push_back(legacy_arg(a, 0).clone());
    args.push_back(legacy_arg(a, 1).clone());
    // validateResult passes false and validateMultiple true as the third argument; validate and
    // addSchema stay at two.
    if (key == "validateResult" || key == "validateMultiple")
      args.push_back(Dynamic::from_bool(key == "validateMultiple"));
    return call_native(ctx, *native, std::move(args));
  }
  // The value is discarded, so `tv4.x = 1` does not fail, but x still reads as undefined
  // afterwards.
  NativeResult set_property(const CallContext &ctx, const PmHandle &, std::string_view,
                            Dynamic) override {
    note(ctx, name_);
    return Dynamic();
  }
  bool is_callable() const override { return callable_; }
  std::optional<NativeResult> invoke(const CallContext &ctx, const PmHandle &self,
                                     Args &a) override {
    if (!callable_)
      return PmClass::invoke(ctx, self, a);
    note(ctx, name_);
    // The option names are those of xml2js, where explicitArray off leaves a lone child element as
    // a plain value instead of a list of one, and trim strips the white space around text.
    ScriptMap options;
    options.set("explicitArray", Dynamic::from_bool(false));
    options.set("trim", Dynamic::from_bool(true));
    Args args;
    args.push_back(Dynamic::from_text(js_string_of(legacy_arg(a, 0))));
    args.push_back(Dynamic::from_map(std::move(options)));
    // As the old sandbox's: no argument, or text that is no XML, gives undefined.
    auto parsed = call_native(ctx, "xml_to_json", std::move(args));
    // ErrorTerminated is let through: it must end the script, and turning it into undefined would
    // let the script run on. Other failures become undefined.
    if (!parsed && parsed.error()->kind != scrivel::ErrorKind::ErrorTerminated)
      return Dynamic();
    return parsed;
  }

private:
  std::string name_;
  bool callable_;
};

// responseCookies: pm.cookies itself, each use warned about.
class LegacyView final : public PmClass {
public:
  // `inner` must not be null, since each method dereferences it without a test;
  // legacy_object_globals checks the handle before it makes the view.
  LegacyView(std::string name, PmHandle inner) : name_(std::move(name)), inner_(std::move(inner)) {}
  std::string_view class_name() const override { return inner_->class_name(); }
  NativeResult get_property(const CallContext &ctx, const PmHandle &,
                            std::string_view key) override {
    note(ctx, name_);
    // The inner object is passed as its own `self`, not this wrapper, so what it builds from
    // `self` refers to the real object.
    return inner_->get_property(ctx, inner_, key);
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    note(ctx, name_);
    return inner_->call_method(ctx, inner_, name, a);
  }
  std::vector<std::string> own_keys() const override { return inner_->own_keys(); }
  std::optional<scrivel::Array> element_list() const override { return inner_->element_list(); }
  Dynamic plain_map() const override { return inner_->plain_map(); }
  std::string text_form() const override { return inner_->text_form(); }

private:
  std::string name_;
  PmHandle inner_;
};

// Carries out the calls of the `postman` global. accepts decides which names exist, call_method
// picks the scope from the name, and the writing methods change the shared snapshot first and pm's
// scope second. Both steps are needed: without the first, `environment.x` would still show the old
// value; without the second, pm would never learn of the write.
class PostmanLegacy final : public PmClass {
public:
  // pm_root has to hold a pm object, because root_ is dereferenced whenever a scope or member is
  // looked up. The snapshots must be the very ones given out as `environment` and `globals`.
  PostmanLegacy(const Dynamic &root, std::shared_ptr<LegacySnapshot> env,
                std::shared_ptr<LegacySnapshot> globals, bool has_response)
      : root_(as_pm_object(root)), env_(std::move(env)), globals_(std::move(globals)),
        has_response_(has_response) {}
  std::string_view class_name() const override { return "PostmanLegacyInterface"; }

  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view key) override {
    // The jar's cookies as the sandbox's own code reached them; recorded, never warned about.
    if (key == "__execution") {
      note(ctx, "postman.__execution");
      auto cookies = SELVOR_TRY(root_->get_property(ctx, root_, "cookies"));
      // Made anew for each read, so anything a script adds to this map is gone at the next one.
      ScriptMap m;
      m.set("cookies", std::move(cookies));
      return Dynamic::from_map(std::move(m));
    }
    // A refused name reads as undefined and is not reported, so a script can test whether a method
    // exists.
    if (!accepts(key))
      return Dynamic();
    note(ctx, "postman." + std::string(key));
    return bound_pm_method(self, key);
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (!accepts(name))
      return std::nullopt;
    note(ctx, "postman." + std::string(name));
    const Dynamic &first = legacy_arg(a, 0);
    // "clearEnvironmentVariables" contains "Environment" and picks that scope; every other
    // accepted name falls to globals. For setNextRequest and the response getters the choice has
    // no effect, as their branches use neither the snapshot nor the scope.
    const bool env = name.find("Environment") != std::string_view::npos;
    LegacySnapshot &snapshot = env ? *env_ : *globals_;
    const std::string_view scope = env ? "environment" : "globals";
    // With ("n", 5) both places store the text "5"; with ("n", 0) both store the number 0, as it
    // is falsy. A left-out value is undefined, also falsy, and is stored as such.
    if (name == "setEnvironmentVariable" || name == "setGlobalVariable") {
      const Dynamic &v = read_through(legacy_arg(a, 1));
      // Falsy values stay as they are (false too, as newman keeps it); others become text.
      Dynamic stored = !js_truthy_value(v) ? v.clone() : Dynamic::from_text(js_string_of(v));
      // The snapshot gets a clone because `stored` itself is moved into the scope call below. It
      // is written whatever that call returns.
      snapshot.set(js_string_of(first), stored.clone());
      Args args;
      args.push_back(first.clone());
      args.push_back(std::move(stored));
      return scope_call(ctx, scope, "set", args);
    }
    // Reads go to pm's scope and not to the snapshot, so a value set through pm during the run is
    // found here although `environment.x` does not show it.
    if (name == "getEnvironmentVariable" || name == "getGlobalVariable") {
      Args args;
      args.push_back(first.clone());
      return scope_call(ctx, scope, "get", args);
    }
    if (name == "clearEnvironmentVariable" || name == "clearGlobalVariable") {
      // A falsy name, such as a missing argument, leaves the snapshot alone; the call to pm's
      // scope is still made.
      if (js_truthy_value(first))
        snapshot.remove(js_string_of(first));
      Args args;
      args.push_back(first.clone());
      return scope_call(ctx, scope, "unset", args);
    }
    if (name == "clearEnvironmentVariables" || name == "clearGlobalVariables") {
      // Empties the shared object in place. Putting a new snapshot in its stead would cut the link
      // with the global that the script holds.
      snapshot.clear();
      Args none;
      return scope_call(ctx, scope, "clear", none);
    }
    if (name == "setNextRequest") {
      // null ends the iteration, as pm.execution.setNextRequest(null) does.
      Args args;
      // Null must stay null here, since as text it would become a request called "null". Other
      // values are turned into text, so 5 asks for "5".
      args.push_back(is_js_null(read_through(first)) ? js_null()
                                                     : Dynamic::from_text(js_string_of(first)));
      return call_native(ctx, "set_next_request", std::move(args));
    }
    if (name == "getResponseCookie") {
      Args args;
      args.push_back(Dynamic::from_text(js_string_of(first)));
      return call_native(ctx, "cookie_one", std::move(args));
    }
    // getResponseHeader("ETag") walks pm.response.headers.get("ETag"). This branch and the cookie
    // one are reached only with a response, because accepts refuses both names otherwise.
    if (name == "getResponseHeader")
      return member_call(ctx, "response", "get", first.clone(), "headers");
    // Each name in accepts has a branch above. A name added there without one would be reported as
    // used and then end here as no method.
    return std::nullopt;
  }

private:
  // Reading and calling both ask this one list, so a method that can be read can also be called.
  bool accepts(std::string_view name) const {
    for (std::string_view m :
         {"setEnvironmentVariable", "getEnvironmentVariable", "clearEnvironmentVariables",
          "clearEnvironmentVariable", "setGlobalVariable", "getGlobalVariable",
          "clearGlobalVariables", "clearGlobalVariable", "setNextRequest"})
      if (name == m)
        return true;
    return has_response_ && (name == "getResponseCookie" || name == "getResponseHeader");
  }

  // Calls one method on a pm scope. A scope that cannot be read, or a method it lacks, gives
  // undefined, but an error raised by the method itself is passed on to the script.
  NativeResult scope_call(const CallContext &ctx, std::string_view scope, std::string_view method,
                          Args &args) {
    auto object = root_->get_property(ctx, root_, scope);
    PmHandle h = object ? as_pm_object(*object) : nullptr;
    if (!h)
      return Dynamic();
    auto r = h->call_method(ctx, h, method, args);
    return r ? std::move(*r) : NativeResult(Dynamic());
  }

  // root.<member>[.<inner>].<method>(argument), undefined where a step is missing.
  NativeResult member_call(const CallContext &ctx, std::string_view member, std::string_view method,
                           Dynamic argument, std::string_view inner = {}) {
    auto object = root_->get_property(ctx, root_, member);
    PmHandle h = object ? as_pm_object(*object) : nullptr;
    if (h && !inner.empty()) {
      // A failed inner step sets the handle to null, so the single test below covers both lookups.
      auto next = h->get_property(ctx, h, inner);
      h = next ? as_pm_object(*next) : nullptr;
    }
    if (!h)
      return Dynamic();
    Args args;
    args.push_back(std::move(argument));
    auto r = h->call_method(ctx, h, method, args);
    return r ? std::move(*r) : NativeResult(Dynamic());
  }

  PmHandle root_;
  // Shared ownership keeps the snapshots alive for `postman` even if the script lets go of its
  // `environment` or `globals` value.
  std::shared_ptr<LegacySnapshot> env_, globals_;
  bool has_response_;
};

} // namespace

Dynamic legacy_cheerio(bool legacy) { return pm_value(std::make_shared<LegacyCheerio>(legacy)); }

// The same class as the `environment` snapshot: the script may change entries, and the changes
// stay in this map.
Dynamic legacy_noted_map(std::string name, ScriptMap entries) {
  return pm_value(std::make_shared<LegacySnapshot>(std::move(name), std::move(entries)));
}

// `maps` is taken by value and each of its members is moved out once, so the caller's copy, if it
// kept one, is unaffected.
std::vector<std::pair<std::string, Dynamic>> legacy_object_globals(const Dynamic &pm_root,
                                                                   bool has_response,
                                                                   LegacySnapshotMaps maps,
                                                                   const Dynamic &cookies) {
  // These two are made before the list because the same pointers go to `postman` and to the
  // globals below; separate objects would drift apart at the first write.
  auto env = std::make_shared<LegacySnapshot>("environment", std::move(maps.environment));
  auto globals = std::make_shared<LegacySnapshot>("globals", std::move(maps.globals));
  std::vector<std::pair<std::string, Dynamic>> out;
  out.emplace_back("postman",
                   pm_value(std::make_shared<PostmanLegacy>(pm_root, env, globals, has_response)));
  out.emplace_back("environment", pm_value(env));
  out.emplace_back("globals", pm_value(globals));
  // `data` and `request` are not handed to `postman`, so only the script's own assignments and
  // removals change them.
  out.emplace_back("data",
                   pm_value(std::make_shared<LegacySnapshot>("data", std::move(maps.data))));
  out.emplace_back("request",
                   pm_value(std::make_shared<LegacySnapshot>("request", std::move(maps.request))));
  // Two conditions: there is a response, and `cookies` really holds an object. If either fails,
  // the global is left out of the list altogether.
  if (has_response)
    if (PmHandle jar = as_pm_object(cookies))
      out.emplace_back("responseCookies",
                       pm_value(std::make_shared<LegacyView>("responseCookies", jar)));
  out.emplace_back("cheerio", legacy_cheerio(true));
  out.emplace_back("tv4", pm_value(std::make_shared<LegacyLibrary>("tv4", false)));
  out.emplace_back("xml2Json", pm_value(std::make_shared<LegacyLibrary>("xml2Json", true)));
  out.emplace_back("Backbone", pm_value(std::make_shared<LegacyLibrary>("Backbone", false)));
  return out;
}

scrivel::ScriptMap legacy_request_map(const RequestState &request, const ScriptRunInfo &info,
                                      const Dynamic &url) {
  ScriptMap m;
  // An id or name that is not filled in reads as undefined instead of an empty text.
  auto text_or_undefined = [](const std::string &t) {
    return t.empty() ? Dynamic() : Dynamic::from_text(t);
  };
  m.set("id", text_or_undefined(info.request_id));
  m.set("name", text_or_undefined(info.request_name));
  // The key is set although its value is undefined, so listing the request still shows it.
  m.set("description", Dynamic());
  // toObject's form: enabled headers, names in lower case, a repeated name as a list.
  ScriptMap headers;
  for (const KeyValue &h : request.headers) {
    if (!h.enabled || h.key.empty())
      continue;
    const std::string key = ascii_lower(h.key);
    Dynamic value = Dynamic::from_text(h.value);
    if (Dynamic *seen = headers.find(key)) {
      // Entries are either text or, once repeated, a list. "Accept: a" then "accept: b" turns the
      // text "a" into ["a"] and appends "b"; a third value goes straight onto the list.
      if (!seen->is(Kind::array)) {
        scrivel::Array both;
        both.push_back(seen->clone());
        *seen = Dynamic::from_array(std::move(both));
      }
      seen->as_array().push_back(std::move(value));
    } else {
      headers.set(scrivel::ImmutableString(key), std::move(value));
    }
  }
  m.set("headers", Dynamic::from_map(std::move(headers)));
  m.set("method", Dynamic::from_text(request.method));
  m.set("url", url.clone());
  // The default for whatever the branches below do not cover: an empty raw body or another body
  // mode gives an empty map, so `request.data.x` is undefined and does not fail.
  Dynamic data = Dynamic::from_map({});
  if (request.body_mode == BodyMode::raw && !request.body.empty()) {
    data = Dynamic::from_text(request.body);
  } else if (request.body_mode == BodyMode::form_url_encoded ||
             request.body_mode == BodyMode::multipart_form) {
    ScriptMap fields;
    // Unlike headers, a repeated field does not become a list: the last enabled value replaces the
    // earlier ones.
    auto add = [&](bool enabled, const std::string &key, const std::string &value) {
      if (enabled)
        fields.set(scrivel::ImmutableString(key), Dynamic::from_text(value));
    };
    for (const KeyValue &f : request.form_params)
      if (request.body_mode == BodyMode::form_url_encoded)
        add(f.enabled, f.key, f.value);
    // Only text parts are copied, so file parts do not appear in `data`. The mode test in both
    // loops keeps out fields the request still holds for the mode not in use.
    for (const MultipartParam &f : request.multipart_params)
      if (request.body_mode == BodyMode::multipart_form && f.kind == MultipartKind::text)
        add(f.enabled, f.key, f.value);
    data = Dynamic::from_map(std::move(fields));
  }
  m.set("data", std::move(data));
  return m;
}

} // namespace selvor::script::postman
