/*
 * Implements small native objects for scripts: a vault, a visualizer, a list of location names, a
 * write counter and an object that accepts whatever is done with it. On the vault, the visualizer
 * and the counter, reading a method's name gives a function bound to the handle, and call_method
 * handles the same names, so the two lists have to be changed together. From call_method an empty
 * optional means that the name is no method of the object, while an undefined value is a real
 * result. The classes are private here and are created through the factory functions at the end.
 */
#include "script/postman/pm_small_objects.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_send_request.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"

namespace selvor::script::postman {

namespace {

using Args = std::vector<Dynamic>;

// outcome() does the work at once, and deliver_pm_outcome, given an undefined callback, wraps its
// result in a promise. A failure therefore reaches the script as a rejection.
class Vault final : public PmClass {
public:
  std::string_view class_name() const override { return "Vault"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "get" || name == "set" || name == "unset")
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override { return {"get", "set", "unset"}; }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    // Other names must be turned away before outcome(), whose last branch would treat them as
    // unset.
    if (name != "get" && name != "set" && name != "unset")
      return std::nullopt;
    // A call without arguments uses the key "undefined", the text JavaScript makes of a missing
    // value.
    const std::string key = a.empty() ? "undefined" : js_string_of(arg_or_undefined(a, 0));
    return deliver_pm_outcome(ctx, Dynamic(), outcome(ctx, name, key, arg_or_undefined(a, 1)),
                              Dynamic());
  }

private:
  // Without a host vault an entry is the global variable "vault:" + key, as vault_get,
  // vault_set and vault_unset keep it.
  static PmOutcome through_variables(const CallContext &ctx, std::string_view name,
                                     const std::string &key, const Dynamic &value) {
    // set adds its value as a second argument; get and unset call their native function with the
    // key alone.
    std::vector<Dynamic> args;
    args.push_back(Dynamic::from_text(key));
    if (name == "set")
      args.push_back(value.clone());
    auto r = call_native(ctx, "vault_" + std::string(name), std::move(args));
    // An error of the native function is turned into text, so the script gets a rejected promise
    // and not an exception at the call.
    if (!r)
      return js_error_message(*r.error(), run_handles(ctx).setup->syntax);
    // A vault holds texts, as the host's does: the variable's recorded kind is not applied.
    if (name == "get" && !read_through(*r).is_unit())
      return Dynamic::from_text(script_value_to_text(read_through(*r)));
    // set and unset end here, and so does a get whose native function gave undefined: the promise
    // resolves with null.
    return js_null();
  }

  static PmOutcome outcome(const CallContext &ctx, std::string_view name, const std::string &key,
                           const Dynamic &value) {
    const std::shared_ptr<ScriptVault> &vault = run_handles(ctx).setup->vault;
    if (!vault)
      return through_variables(ctx, name, key, value);
    if (name == "get") {
      // A key the vault does not hold gives null, the same answer as on the road through the
      // variables.
      auto v = vault->get(key);
      return v ? Dynamic::from_text(*v) : js_null();
    }
    if (name == "set")
      vault->set(key, script_value_to_text(value));
    else
      vault->unset(key);
    return js_null();
  }
};

// The one effect a script can notice is the error that set raises for a wrong argument; both
// methods otherwise give undefined.
class Visualizer final : public PmClass {
public:
  std::string_view class_name() const override { return "Visualizer"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "set" || name == "clear")
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override { return {"set", "clear"}; }

  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "clear")
      return NativeResult(Dynamic());
    if (name != "set")
      return std::nullopt;
    // The template is required: a call without arguments reads it as undefined, which fails the
    // string test.
    const Dynamic &template_text = arg_or_undefined(a, 0);
    if (!string_of(template_text))
      return failure("Invalid template. Template must be of type string, found ", template_text);
    for (auto [i, what] : {std::pair<std::size_t, const char *>{1, "Invalid data. Data must be an "
                                                                   "object, found "},
                           {2, "Invalid options. Options must be an object, found "}}) {
      // Data is checked before options, so the first wrong argument is the one reported. Any falsy
      // value, such as null or 0, counts as not given.
      const Dynamic &v = arg_or_undefined(a, i);
      if (js_truthy_value(v) && js_type_of_value(v) != "object")
        return failure(what, v);
    }
    return NativeResult(Dynamic());
  }

private:
  // The message ends in the type name of the refused value: a template of 5 gives "found number".
  static NativeResult failure(std::string_view message, const Dynamic &v) {
    return std::unexpected(
        js_error("Error: " + std::string(message) + std::string(js_type_of_value(v))));
  }
};

// "01" and "+1" are 1; "-1", "+" and overflow are no index.
std::optional<std::size_t> index_name(std::string_view name) {
  if (name.starts_with('+'))
    name.remove_prefix(1);
  // Tested after the sign is dropped; otherwise "+" would pass the loop without a digit and come
  // out as 0.
  if (name.empty())
    return std::nullopt;
  std::uint64_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Finds out whether n * 10 + digit would wrap before computing it. With n at
    // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, while a digit 6 is refused.
    if (n > (UINT64_MAX - digit) / 10)
      return std::nullopt;
    n = n * 10 + digit;
  }
  return static_cast<std::size_t>(n);
}

// Reads like a JavaScript array with an extra member "current". The names are fixed at
// construction, and an index past the end gives undefined, as does "current" when there is none.
class ExecutionLocation final : public PmClass {
public:
  ExecutionLocation(std::vector<std::string> items, std::optional<std::string> current)
      : items_(std::move(items)), current_(std::move(current)) {}
  std::string_view class_name() const override { return "ExecutionLocation"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    if (name == "length")
      return Dynamic::from_int(static_cast<std::int64_t>(items_.size()));
    if (name == "current")
      return current_ ? Dynamic::from_text(*current_) : Dynamic();
    if (auto i = index_name(name); i && *i < items_.size())
      return Dynamic::from_text(items_[*i]);
    return Dynamic();
  }
  std::optional<scrivel::Array> element_list() const override {
    scrivel::Array out;
    for (const auto &item : items_)
      out.push_back(Dynamic::from_text(item));
    return out;
  }
  // The optional can be dereferenced without a test because element_list() here gives a list even
  // when there are no items.
  Dynamic plain_map() const override { return Dynamic::from_array(*element_list()); }
  // Joined as JavaScript turns an array into text, with commas and no spaces: a and b give "a,b",
  // and no items give an empty text.
  std::string text_form() const override {
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i)
      out += (i ? "," : "") + items_[i];
    return out;
  }

private:
  std::vector<std::string> items_;
  std::optional<std::string> current_;
};

// Shares ownership of the counter, so the number stays readable even if its scope goes away first,
// and the pointer to const keeps this side from changing it. The pointer must not be null, since
// count() dereferences it.
class MutationTracker final : public PmClass {
public:
  explicit MutationTracker(std::shared_ptr<const std::uint64_t> counter)
      : counter_(std::move(counter)) {}
  std::string_view class_name() const override { return "MutationTracker"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    return name == "count" ? bound_pm_method(self, name) : Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &) override {
    if (name != "count")
      return std::nullopt;
    return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(*counter_)));
  }

private:
  std::shared_ptr<const std::uint64_t> counter_;
};

// Takes any method name. Calling the object itself, as in $("p"), gives a fresh inert object that
// can be used further, whereas a method call such as $("p").text() gives undefined and ends the
// chain.
class InertObject final : public PmClass {
public:
  std::string_view class_name() const override { return "Object"; }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &, std::string_view,
                                          Args &) override {
    return NativeResult(Dynamic());
  }
  bool is_callable() const override { return true; }
  std::optional<NativeResult> invoke(const CallContext &, const PmHandle &, Args &) override {
    return NativeResult(pm_value(std::make_shared<InertObject>()));
  }
};

} // namespace

PmHandle new_execution_location(std::vector<std::string> items,
                                std::optional<std::string> current) {
  return std::make_shared<ExecutionLocation>(std::move(items), std::move(current));
}
PmHandle new_mutation_tracker(std::shared_ptr<const std::uint64_t> counter) {
  return std::make_shared<MutationTracker>(std::move(counter));
}
PmHandle new_inert_object() { return std::make_shared<InertObject>(); }

PmHandle new_pm_vault() { return std::make_shared<Vault>(); }
PmHandle new_pm_visualizer() { return std::make_shared<Visualizer>(); }

} // namespace selvor::script::postman
