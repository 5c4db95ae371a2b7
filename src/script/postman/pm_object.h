#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The objects a Postman script reaches through `pm`: one script value type whose behaviour
// comes from one class interface.
namespace selvor::script::postman {

using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;

class PmClass;
using PmHandle = std::shared_ptr<PmClass>;

class PmClass {
public:
  virtual ~PmClass() = default;
  virtual std::string_view class_name() const = 0;
  // Undefined for a name the class does not know.
  virtual NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                                    std::string_view name);
  // Ignored unless the class defines the property.
  virtual NativeResult set_property(const CallContext &ctx, const PmHandle &self,
                                    std::string_view name, Dynamic value);
  // None: the class has no such method.
  virtual std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                                  std::string_view name,
                                                  std::vector<Dynamic> &args);
  // Calling the object as a function; none: it is no function.
  virtual bool is_callable() const { return false; }
  virtual std::optional<NativeResult> invoke(const CallContext &ctx, const PmHandle &self,
                                             std::vector<Dynamic> &args);
  // `new` on the object; none: it is no constructor.
  virtual std::optional<NativeResult> construct(const CallContext &ctx, const PmHandle &self,
                                                std::vector<Dynamic> &args);
  virtual std::vector<std::string> own_keys() const { return {}; }
  // The values iteration and Array.from give; none: the object is not iterable.
  virtual std::optional<scrivel::Array> element_list() const { return std::nullopt; }
  // JSON text, deep equality and display read this.
  virtual Dynamic plain_map() const;
  virtual std::string text_form() const { return "[object Object]"; }
};

class PmObject final : public scrivel::HostValue {
public:
  static constexpr scrivel::TypeId type_id = 0x506d4f626a656374ull;
  static constexpr std::string_view type_name = "selvor::domain::script::postman::PmObject";
  explicit PmObject(PmHandle impl) : impl_(std::move(impl)) {}
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  // Copies share the object: a write through one is seen through all.
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<PmObject>(impl_);
  }
  const PmHandle &handle() const noexcept { return impl_; }

private:
  PmHandle impl_;
};

Dynamic pm_value(PmHandle impl);
// The object inside a value (read through a shared cell), or none.
PmHandle as_pm_object(const Dynamic &v);
// What reading a method as a property gives: calling it calls the method.
Dynamic bound_pm_method(const PmHandle &self, std::string_view name);
// Object.keys and for...in: the class's own keys, or the indices of its elements.
std::vector<std::string> pm_key_list(const PmClass &c);
// A function value naming a script function.
Dynamic function_value(std::string_view name);

// "TypeError: <class>.<method> is not a function".
scrivel::EvalErrorPtr not_a_function(const PmClass &c, std::string_view method);
// Calls a native function of the host by name with owned arguments.
NativeResult call_native(const CallContext &ctx, std::string_view name, std::vector<Dynamic> args);

// Indexers, method-name functions and pm_call_method for PmObject.
std::span<const scrivel::NativeFnDesc> pm_object_functions();
// Method-call functions on PmObject for further names (the ones above are left out).
std::vector<scrivel::NativeFnDesc> pm_method_functions(std::span<const std::string_view> names);

} // namespace selvor::script::postman
