// The header lists of `req.headerList` (live on the request record) and `res.headerList`
// (a read-only snapshot).
#include "script/bruno/bruno_objects.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "domain/text/unicode_case.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/run/value_text.h"

#include <algorithm>
#include <ranges>
#include <set>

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
using Snapshot = std::vector<std::pair<std::string, Dynamic>>;

namespace {

// Gives scripts a list of headers backed either by the shared request record or by a fixed
// snapshot. Reads work on the copy items() makes, while changes go to the record under its lock
// and note removed names for record_changes_to_pending. call_method checks the arguments with
// call_fits before it dispatches, and the changing methods mostly end in set_item or one of the
// remove helpers. The record's mutex is not recursive, so neither items(), set_item nor a script
// callback may run while it is held.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

// The disabled member is written only when true; item_disabled reads a missing one as enabled.
Dynamic header_item(std::string_view key, const Dynamic &value, bool disabled) {
  ScriptMap m;
  m.set("key", Dynamic::from_text(key));
  m.set("value", value.clone());
  if (disabled)
    m.set("disabled", Dynamic::from_bool(true));
  return Dynamic::from_map(std::move(m));
}

// Gives an empty string for a value that is no map, has no key, or has a key that is not text.
// Callers take the empty name as "nothing to act on".
std::string entry_key(const Dynamic &item) {
  const ScriptMap *m = map_of(item);
  const Dynamic *k = m ? m->find("key") : nullptr;
  const ImmutableString *s = k ? string_of(*k) : nullptr;
  return s ? s->str() : std::string();
}

Dynamic entry_value(const Dynamic &item) {
  const ScriptMap *m = map_of(item);
  const Dynamic *v = m ? m->find("value") : nullptr;
  return v ? read_through(*v).clone() : Dynamic();
}

bool item_disabled(const Dynamic &item) {
  const ScriptMap *m = map_of(item);
  const Dynamic *d = m ? m->find("disabled") : nullptr;
  return d && read_through(*d).is_bool() && read_through(*d).as_bool();
}

scrivel::EvalErrorPtr read_only() {
  return js_error("Error: HeaderList is read-only (response headers cannot be modified)");
}

// Besides dropping the entry it notes the name once in removed_headers. record_changes_to_pending
// takes a noted name as a change and deletes the request rows that carry it.
void remove_exact(ScriptRequestState &r, const std::string &name) {
  r.headers.remove(name);
  if (std::find(r.removed_headers.begin(), r.removed_headers.end(), name) ==
      r.removed_headers.end())
    r.removed_headers.push_back(name);
}

// Disabled rows may repeat a name, and all of that name go together.
void remove_disabled(ScriptRequestState &r, std::string_view name) {
  std::erase_if(r.disabled_headers, [&](const auto &d) { return same_name(d.first, name); });
}

void remove_ignoring_case(ScriptRequestState &r, std::string_view name) {
  for (const auto &e : r.headers.entries())
    if (same_name(e.key.str(), name)) {
      // The removal changes the entries being walked, so the loop must end right here.
      remove_exact(r, e.key.str());
      return;
    }
}

class JsHeaderList final : public PmClass {
public:
  JsHeaderList(RequestHandle record, Snapshot snapshot)
      : record_(std::move(record)), snapshot_(std::move(snapshot)) {}
  std::string_view class_name() const override { return "HeaderList"; }

  // Only these names read as methods; any other property is undefined. A name added here needs its
  // branch in call_method and its row in call_fits as well.
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m :
         {"get",     "one",      "all",      "count",      "toJSON",    "has",
          "indexOf", "toString", "toObject", "each",       "each_ctx",  "filter",
          "find",    "map",      "reduce",   "add",        "append",    "upsert",
          "remove",  "clear",    "populate", "repopulate", "assimilate"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }

  // Returns nullopt for a name this class does not handle, which is different from a method that
  // returned undefined.
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (auto e = call_fits(name, a))
      return NativeResult(std::unexpected(std::move(e)));
    if (name == "get" || name == "one") {
      const std::string key = script_value_to_text(arg_or_undefined(a, 0));
      Array all = items();
      // Searching from the back lets the last header of a name win. items() puts disabled headers
      // first, so an enabled one is found before a disabled one of the same name.
      for (const Dynamic &entry : std::views::reverse(all))
        if (same_name(entry_key(entry), key))
          return NativeResult(name == "get" ? entry_value(entry) : entry.clone());
      return NativeResult(Dynamic());
    }
    if (name == "all" || name == "toJSON")
      return NativeResult(Dynamic::from_array(items()));
    if (name == "count")
      return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(items().size())));
    if (name == "has")
      return NativeResult(Dynamic::from_bool(
          has(arg_or_undefined(a, 0), a.size() >= 2 ? &arg_or_undefined(a, 1) : nullptr)));
    if (name == "indexOf")
      return NativeResult(Dynamic::from_int(index_of(arg_or_undefined(a, 0))));
    if (name == "toString")
      return NativeResult(Dynamic::from_text(text_form()));
    if (name == "toObject")
      return NativeResult(to_object(a));
    if (name == "each" || name == "each_ctx" || name == "map" || name == "filter" || name == "find")
      return walk(ctx, name, a);
    if (name == "reduce")
      return reduce(ctx, a);
    // With one argument these give the TypeError; with any other count call_fits has already
    // refused the call.
    if (name == "prepend" || name == "insert" || name == "insertAfter" || name == "idx" ||
        name == "eachParent")
      return NativeResult(std::unexpected(js_error("TypeError: not a function")));
    // The rest change the list.
    if (name == "add" || name == "append")
      return done(add(arg_or_undefined(a, 0),
                      a.size() >= 2 && name == "add" ? &arg_or_undefined(a, 1) : nullptr));
    if (name == "upsert") {
      // With text first, the arguments are a name and a value. A missing value is stored as
      // undefined, and record_changes_to_pending leaves such a header out of the rows.
      if (const ImmutableString *s = string_of(arg_or_undefined(a, 0)))
        return set_item(s->str(), a.size() >= 2 ? arg_or_undefined(a, 1).clone() : Dynamic());
      return upsert(arg_or_undefined(a, 0));
    }
    if (name == "remove")
      return remove(ctx, a);
    if (name == "clear")
      return done(clear());
    if (name == "populate")
      return done(populate(arg_or_undefined(a, 0)));
    // Clearing comes first because populate skips names that are already present; without it the
    // old values would stay.
    if (name == "repopulate") {
      if (auto e = clear(); !e)
        return NativeResult(std::unexpected(std::move(e.error())));
      return done(populate(arg_or_undefined(a, 0)));
    }
    if (name == "assimilate")
      return done(assimilate(arg_or_undefined(a, 0),
                             a.size() >= 2 && js_truthy_value(arg_or_undefined(a, 1))));
    return std::nullopt;
  }

  // A method's arguments as its overloads take them: so many, and a function where a callback
  // goes. Any other call is the engine's own function-not-found error, naming what was passed.
  static scrivel::EvalErrorPtr call_fits(std::string_view name, const Args &a) {
    struct Overloads {
      std::string_view name;
      std::size_t least, most;
      bool callback;
    };
    // Rows that want a callback have a least count of at least one. The check below relies on this
    // when it reads a[0].
    static constexpr Overloads table[] = {
        {"get", 1, 1, false},        {"one", 1, 1, false},         {"all", 0, 0, false},
        {"toJSON", 0, 0, false},     {"count", 0, 0, false},       {"has", 1, 2, false},
        {"indexOf", 1, 1, false},    {"toString", 0, 0, false},    {"toObject", 0, 4, false},
        {"each_ctx", 2, 2, true},    {"each", 1, 2, true},         {"filter", 1, 2, true},
        {"find", 1, 2, true},        {"map", 1, 2, true},          {"reduce", 1, 3, true},
        {"add", 1, 2, false},        {"append", 1, 1, false},      {"upsert", 1, 2, false},
        {"remove", 1, 2, false},     {"clear", 0, 0, false},       {"populate", 1, 1, false},
        {"repopulate", 1, 1, false}, {"assimilate", 1, 2, false},  {"prepend", 1, 1, false},
        {"insert", 1, 1, false},     {"insertAfter", 1, 1, false}, {"idx", 1, 1, false},
        {"eachParent", 1, 1, false}};
    // A name without a row passes unchecked and is left to call_method.
    const auto row = std::ranges::find(table, name, &Overloads::name);
    if (row == std::end(table))
      return nullptr;
    const bool fits = a.size() >= row->least && a.size() <= row->most &&
                      (!row->callback || read_through(a[0]).is(Kind::fn_ptr));
    if (fits)
      return nullptr;
    // For count("x") the text is "count (HeaderList, &str | ImmutableString | String)".
    std::string signature = std::string(name) + " (HeaderList";
    for (const Dynamic &arg : a) {
      const Dynamic &v = read_through(arg);
      signature += ", ";
      signature +=
          v.is_string() ? std::string_view("&str | ImmutableString | String") : v.type_name();
    }
    return scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorFunctionNotFound,
                                         signature + ")");
  }

  Dynamic plain_map() const override { return Dynamic::from_array(items()); }
  // Writes enabled headers only, one "name: value" line each; an undefined value prints as
  // "undefined".
  std::string text_form() const override {
    std::string out;
    for (const Dynamic &item : items()) {
      if (item_disabled(item))
        continue;
      // bru ends every line, the last one too.
      out += entry_key(item) + ": " + js_display_scalar(entry_value(item)) + "\n";
    }
    return out;
  }

  // Disabled headers come first, then the enabled ones in record order. Positions from indexOf and
  // those passed to callbacks count in this order, so with one disabled header the first enabled
  // one is at 1.
  Array items() const {
    Array out;
    if (!record_) {
      for (const auto &[k, v] : snapshot_)
        out.push_back(header_item(k, v, false));
      return out;
    }
    // Held only while copying. Callers then walk the copy unlocked, so a callback can use the list
    // again without blocking on itself.
    std::lock_guard hold(record_->lock);
    for (const auto &[k, v] : record_->disabled_headers)
      out.push_back(header_item(k, v, true));
    for (const auto &e : record_->headers.entries())
      out.push_back(header_item(e.key.str(), e.value, false));
    return out;
  }

private:
  using Done = std::expected<void, scrivel::EvalErrorPtr>;
  // Turns a change that has no result of its own into undefined, or passes its error on.
  static NativeResult done(Done d) {
    SELVOR_TRY(std::move(d));
    return Dynamic();
  }

  // A map with a text key is matched by name alone and the second argument is ignored. With a text
  // key, name and value must match on the same entry.
  bool has(const Dynamic &key, const Dynamic *value) const {
    const Array all = items();
    if (map_of(key) && map_of(key)->find("key") && string_of(*map_of(key)->find("key"))) {
      const std::string k = entry_key(key);
      return std::any_of(all.begin(), all.end(),
                         [&](const Dynamic &i) { return same_name(entry_key(i), k); });
    }
    const ImmutableString *s = string_of(key);
    if (!s)
      return false;
    // Passing undefined as the value is the same as passing none.
    const bool any_value = !value || read_through(*value).is_unit();
    return std::any_of(all.begin(), all.end(), [&](const Dynamic &i) {
      return same_name(entry_key(i), s->str()) &&
             (any_value || js_strict_equal(entry_value(i), read_through(*value)));
    });
  }

  // Text finds the first header of that name. A map must match in name and also in value by strict
  // equality, so a value of 1 does not find "1". Other targets give -1.
  std::int64_t index_of(const Dynamic &target) const {
    const Array all = items();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (const ImmutableString *s = string_of(target)) {
        if (same_name(entry_key(all[i]), s->str()))
          return static_cast<std::int64_t>(i);
      } else if (map_of(target)) {
        if (same_name(entry_key(all[i]), entry_key(target)) &&
            js_strict_equal(entry_value(all[i]), entry_value(target)))
          return static_cast<std::int64_t>(i);
      }
    }
    return -1;
  }

  // Takes four positional flags: leave out disabled headers, keep the case of names, let the first
  // of a repeated name win, leave out empty names. By default the last one wins.
  Dynamic to_object(const Args &a) const {
    const bool exclude_disabled = a.size() >= 1 && js_truthy_value(arg_or_undefined(a, 0));
    // Only an explicit false lowers the names. A missing, undefined or 0 argument leaves them as
    // they are.
    const bool lower_keys =
        a.size() >= 2 && arg_or_undefined(a, 1).is_bool() && !arg_or_undefined(a, 1).as_bool();
    const bool first_wins = a.size() >= 3 && js_truthy_value(arg_or_undefined(a, 2));
    const bool skip_empty = a.size() >= 4 && js_truthy_value(arg_or_undefined(a, 3));
    ScriptMap m;
    for (const Dynamic &item : items()) {
      if (exclude_disabled && item_disabled(item))
        continue;
      std::string key = entry_key(item);
      if (skip_empty && key.empty())
        continue;
      if (lower_keys)
        key = unicode_lower(key);
      // Checked after lowering, so names that differ only in case meet. With "X-A: 1" before "x-a:
      // 2", lowered names give 1 when the first wins and 2 otherwise.
      if (first_wins && m.find(key))
        continue;
      m.set(ImmutableString(key), entry_value(item));
    }
    return Dynamic::from_map(std::move(m));
  }

  // Shared loop of each, each_ctx, map, filter and find. It visits the headers as they were at the
  // start, so changes a callback makes to the list do not alter the walk.
  NativeResult walk(const CallContext &ctx, std::string_view how, Args &a) {
    const Dynamic &f = arg_or_undefined(a, 0);
    if (!f.is(Kind::fn_ptr))
      return std::unexpected(js_error("TypeError: " + js_string_of(f) + " is not a function"));
    Dynamic self = a.size() >= 2 ? arg_or_undefined(a, 1).clone() : Dynamic();
    const Array all = items();
    Array kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
      Args call_args;
      call_args.push_back(all[i].clone());
      call_args.push_back(Dynamic::from_int(static_cast<std::int64_t>(i)));
      // Only each_ctx lets one call's changes to `this` reach the next; the others give every
      // call the context as it was passed.
      Dynamic fresh = how == "each_ctx" ? Dynamic() : self.clone();
      // Without a context argument the callback gets no bound `this` at all, rather than an
      // undefined one.
      Dynamic *bound = a.size() < 2 ? nullptr : how == "each_ctx" ? &self : &fresh;
      auto r = SELVOR_TRY(call_with_this(ctx, f.as_fn_ptr(), bound, std::move(call_args)));
      if (how == "map") {
        kept.push_back(std::move(r));
      } else if ((how == "filter" || how == "find") && js_truthy_value(read_through(r))) {
        // The first truthy answer ends the search, and the callback is not run for later headers.
        if (how == "find")
          return all[i].clone();
        kept.push_back(all[i].clone());
      }
    }
    if (how == "map" || how == "filter")
      return Dynamic::from_array(std::move(kept));
    // The translation assigns each_ctx's result back to the context: the callback's changes.
    if (how == "each_ctx")
      return self;
    return Dynamic();
  }

  // The callback receives the accumulator, the header and its position.
  NativeResult reduce(const CallContext &ctx, Args &a) {
    const Dynamic &f = arg_or_undefined(a, 0);
    if (!f.is(Kind::fn_ptr))
      return std::unexpected(js_error("TypeError: " + js_string_of(f) + " is not a function"));
    const Array all = items();
    std::size_t at = 0;
    Dynamic acc;
    // The argument count decides, not the value: an explicit undefined is a valid starting value,
    // even for an empty list.
    if (a.size() >= 2) {
      acc = arg_or_undefined(a, 1).clone();
    } else if (all.empty()) {
      return std::unexpected(js_error("TypeError: Reduce of empty array with no initial value"));
    } else {
      acc = all[0].clone();
      // The first header already serves as the accumulator. With two headers the callback
      // therefore runs once, with the first, the second and position 1.
      at = 1;
    }
    Dynamic self = a.size() >= 3 ? arg_or_undefined(a, 2).clone() : Dynamic();
    for (; at < all.size(); ++at) {
      Args call_args;
      call_args.push_back(std::move(acc));
      call_args.push_back(all[at].clone());
      call_args.push_back(Dynamic::from_int(static_cast<std::int64_t>(at)));
      // A new copy per call, so assignments to `this` do not carry over to the next one.
      Dynamic fresh = self.clone();
      auto r = SELVOR_TRY(call_with_this(ctx, f.as_fn_ptr(), a.size() >= 3 ? &fresh : nullptr,
                                         std::move(call_args)));
      acc = std::move(r);
    }
    return acc;
  }

  // Returns true for a new header, false when one of that name was replaced, and null for an empty
  // name, which changes nothing. Only enabled headers are considered; disabled rows of the same
  // name stay.
  NativeResult set_item(std::string_view name, Dynamic value) {
    if (!record_)
      return std::unexpected(read_only());
    if (name.empty())
      return js_null();
    std::lock_guard hold(record_->lock);
    ScriptRequestState &r = *record_;
    bool found = false;
    // Holds its own copy of the old name, because remove_exact changes the map it was read from.
    std::string stored;
    for (const auto &e : r.headers.entries())
      if (same_name(e.key.str(), name)) {
        found = true;
        stored = e.key.str();
        break;
      }
    // The map is keyed by exact spelling, so setting "X-A" over "x-a" would otherwise leave both
    // entries.
    if (found && stored != name)
      remove_exact(r, stored);
    r.headers.set(ImmutableString(name), std::move(value));
    // Has to follow remove_exact, which has just noted the old spelling. A header that is set
    // again no longer counts as removed.
    std::erase_if(r.removed_headers, [&](const std::string &n) { return same_name(n, name); });
    return Dynamic::from_bool(!found);
  }

  // A value that is no map is ignored with null on a live list but is still an error on a
  // read-only one. A map without a text key reaches set_item with an empty name and also gives
  // null.
  NativeResult upsert(const Dynamic &item) {
    if (!map_of(item))
      return record_ ? NativeResult(js_null()) : NativeResult(std::unexpected(read_only()));
    return set_item(entry_key(item), entry_value(item));
  }

  // Accepts a name with a value, a map with key and value, or one "Name: value" line. What
  // set_item reports is dropped; only its error is passed on.
  Done add(const Dynamic &first, const Dynamic *second) {
    const ImmutableString *s = string_of(first);
    if (s && second && !read_through(*second).is_unit()) {
      SELVOR_TRY(set_item(s->str(), read_through(*second).clone()));
      return {};
    }
    if (!s) {
      SELVOR_TRY(upsert(first));
      return {};
    }
    // Text without a usable second argument is read as a line. The split is at the first colon, so
    // "X-A: b:c" sets X-A to "b:c".
    auto line = split_header_line(s->str());
    // A line without a colon sets nothing, yet the read-only error must still be raised since
    // set_item is not reached.
    if (!line)
      return record_ ? Done() : Done(std::unexpected(read_only()));
    SELVOR_TRY(set_item(line->first, Dynamic::from_text(line->second)));
    return {};
  }

  // Takes a callback that picks headers, a name, or a map whose key is the name. A map's value is
  // not compared, and any other target changes nothing.
  NativeResult remove(const CallContext &ctx, Args &a) {
    if (!record_)
      return std::unexpected(read_only());
    const Dynamic &target = arg_or_undefined(a, 0);
    if (target.is(Kind::fn_ptr)) {
      Dynamic self = a.size() >= 2 ? arg_or_undefined(a, 1).clone() : Dynamic();
      for (const Dynamic &item : items()) {
        Args call_args;
        call_args.push_back(item.clone());
        Dynamic fresh = self.clone();
        auto r = SELVOR_TRY(call_with_this(ctx, target.as_fn_ptr(),
                                           a.size() >= 2 ? &fresh : nullptr, std::move(call_args)));
        if (!js_truthy_value(read_through(r)))
          continue;
        // Locked only after the callback has returned, since the callback may itself read or
        // change this list.
        std::lock_guard hold(record_->lock);
        // The two kinds live in separate stores. The flag makes sure that picking a disabled
        // header leaves an enabled one of the same name in place.
        if (item_disabled(item))
          remove_disabled(*record_, entry_key(item));
        else
          remove_ignoring_case(*record_, entry_key(item));
      }
      return Dynamic();
    }
    std::string name;
    if (const ImmutableString *s = string_of(target))
      name = s->str();
    else if (map_of(target) && map_of(target)->find("key") &&
             string_of(*map_of(target)->find("key")))
      name = entry_key(target);
    else
      return Dynamic();
    std::lock_guard hold(record_->lock);
    // Removal by name covers both stores, unlike removal through a callback.
    remove_ignoring_case(*record_, name);
    remove_disabled(*record_, name);
    return Dynamic();
  }

  Done clear() {
    if (!record_)
      return std::unexpected(read_only());
    std::lock_guard hold(record_->lock);
    // The names are collected first, because remove_exact changes the entries the loop would be
    // walking.
    std::vector<std::string> names;
    for (const auto &e : record_->headers.entries())
      names.push_back(e.key.str());
    for (const auto &n : names)
      remove_exact(*record_, n);
    record_->disabled_headers.clear();
    return {};
  }

  // Adds only names the list does not have yet, disabled ones included. Within the source the
  // first of a repeated name therefore wins: "A: 1" followed by "A: 2" leaves 1. A source that is
  // neither text nor a list changes nothing.
  Done populate(const Dynamic &source) {
    if (!record_)
      return std::unexpected(read_only());
    if (const ImmutableString *s = string_of(source)) {
      std::string_view text = s->view();
      std::size_t at = 0;
      while (at <= text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? nl : nl - at);
        // Moving one past the end stops the loop after a last line without a newline. Text that
        // ends in a newline yields one more empty line, which has no colon and is skipped.
        at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        auto pair = split_header_line(line);
        if (!pair || (pair->first.empty() && pair->second.empty()))
          continue;
        Dynamic key = Dynamic::from_text(pair->first);
        // has and set_item each take the lock themselves, so it must not be held around them.
        if (!has(key, nullptr))
          SELVOR_TRY(set_item(pair->first, Dynamic::from_text(pair->second)));
      }
      return {};
    }
    if (source.is(Kind::array))
      for (const Dynamic &element : source.as_array()) {
        // Elements without a text key, plain strings among them, give an empty name and are
        // skipped.
        const std::string name = entry_key(element);
        if (name.empty() || has(Dynamic::from_text(name), nullptr))
          continue;
        SELVOR_TRY(add(element, nullptr));
      }
    return {};
  }

  // Unlike populate, this overwrites headers that already exist. With prune it then removes those
  // the source does not name: merging X-A into a list of x-a and x-b leaves only X-A.
  Done assimilate(const Dynamic &source, bool prune) {
    if (!record_)
      return std::unexpected(read_only());
    Array from;
    // Another header list can be the source, a response's read-only one too, because it is only
    // read. Its items are copied out before anything changes, so a list can also be merged into
    // itself.
    if (auto other = postman::as_pm_object(source))
      if (auto *list = dynamic_cast<JsHeaderList *>(other.get()))
        from = list->items();
    if (source.is(Kind::array))
      for (const Dynamic &e : source.as_array())
        from.push_back(read_through(e).clone());
    for (const Dynamic &item : from)
      SELVOR_TRY(add(item, nullptr));
    // An empty source names nothing to keep and prunes nothing.
    if (!prune || from.empty())
      return {};
    // Names are lowered on both sides, so a header spelled in another case still counts as named
    // by the source.
    std::set<std::string> keep;
    for (const Dynamic &item : from)
      keep.insert(unicode_lower(entry_key(item)));
    for (const Dynamic &item : items()) {
      if (keep.contains(unicode_lower(entry_key(item))))
        continue;
      // Taken anew for each removal; the loop runs over a copy, so changing the record does not
      // disturb it.
      std::lock_guard hold(record_->lock);
      if (item_disabled(item))
        remove_disabled(*record_, entry_key(item));
      else
        remove_exact(*record_, entry_key(item));
    }
    return {};
  }

  // Null for a response list; the changing methods test this to refuse, and items() to choose its
  // source. The shared handle keeps the record alive as long as a script holds the list.
  RequestHandle record_;
  // Read only when record_ is null and never changed after construction, which is why items()
  // reads it without a lock.
  Snapshot snapshot_;
};

} // namespace

PmHandle request_header_list(RequestHandle record) {
  return std::make_shared<JsHeaderList>(std::move(record), Snapshot{});
}

// The missing record is what makes this list read-only.
PmHandle response_header_list(Snapshot snapshot) {
  return std::make_shared<JsHeaderList>(nullptr, std::move(snapshot));
}

} // namespace selvor::script::bruno
