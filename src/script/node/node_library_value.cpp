// library_value: a required library held as a value that is a function with members of its
// own (node's assert, axios), which a plain object of functions cannot be.
#include "script/node/node_modules.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "scrivel/types/script_map.h"

namespace selvor::script::node {

namespace {

using postman::PmClass;
using postman::PmHandle;
using scrivel::Dynamic;
using scrivel::NativeResult;
using scrivel::ScriptMap;

// Pairs a function with named members. Calling the value itself goes through invoke to call_,
// calling a member goes through call_method to an entry of members_, and both end in the shared
// call helper.
class LibraryValue final : public PmClass {
public:
  LibraryValue(Dynamic call, ScriptMap members)
      : call_(std::move(call)), members_(std::move(members)) {}
  std::string_view class_name() const override { return "Function"; }
  NativeResult get_property(const scrivel::CallContext &, const PmHandle &,
                            std::string_view name) override {
    const Dynamic *found = members_.find(name);
    // Reading a missing member gives a default value instead of an error, whereas call_method
    // reports a missing one with nullopt and leaves the outcome to its caller.
    return found ? found->clone() : Dynamic();
  }
  std::optional<NativeResult> call_method(const scrivel::CallContext &ctx, const PmHandle &,
                                          std::string_view name,
                                          std::vector<Dynamic> &args) override {
    const Dynamic *found = members_.find(name);
    if (!found)
      return std::nullopt;
    return call(ctx, *found, args);
  }
  bool is_callable() const override { return true; }
  std::optional<NativeResult> invoke(const scrivel::CallContext &ctx, const PmHandle &,
                                     std::vector<Dynamic> &args) override {
    return call(ctx, call_, args);
  }
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    for (const auto &e : members_.entries())
      keys.push_back(e.key.str());
    return keys;
  }
  // Carries only the members; the function itself has no place in a map.
  Dynamic plain_map() const override { return Dynamic::from_map(members_.clone()); }
  std::string text_form() const override { return "[Function]"; }

private:
  // Checks the type at the time of the call, so a member that is plain data can be read but gives
  // a TypeError when called.
  static NativeResult call(const scrivel::CallContext &ctx, const Dynamic &fn,
                           std::vector<Dynamic> &args) {
    const Dynamic &f = read_through(fn);
    if (!f.is(scrivel::Kind::fn_ptr))
      return std::unexpected(js_error("TypeError: not a function"));
    // call_with_this takes over its argument list, so clones are handed in and the caller's args
    // stay as they were. The null pointer means that no this value is passed.
    std::vector<Dynamic> owned;
    owned.reserve(args.size());
    for (const Dynamic &a : args)
      owned.push_back(a.clone());
    return call_with_this(ctx, f.as_fn_ptr(), nullptr, std::move(owned));
  }

  Dynamic call_;
  ScriptMap members_;
};

// Both parts are cloned into the new object. Members that are not a map count as none, and a first
// argument that is not a function is accepted here and fails only when the value is called.
NativeResult f_library_value(const scrivel::CallContext &, scrivel::CallArgs a) {
  const Dynamic &members = read_through(*a[1]);
  return postman::pm_value(std::make_shared<LibraryValue>(
      read_through(*a[0]).clone(),
      members.is(scrivel::Kind::map) ? members.as_map().clone() : ScriptMap()));
}

namespace T = scrivel::type_ids;
using native_flags::V;
const scrivel::NativeFnDesc node_library_table[] = {
    {"library_value", f_library_value, V, 2, {T::any, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> node_library_value_functions() { return node_library_table; }

} // namespace selvor::script::node
