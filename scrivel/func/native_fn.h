#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

namespace scrivel {

class Interp;
class Engine;

using NativeResult = std::expected<Dynamic, EvalErrorPtr>;
// The argument list of a call: references to the values. A function takes what it needs out
// of its slots; a method works on the first one in place.
using CallArgs = std::span<Dynamic *const>;

// What a native function knows of its call and how it calls back into the script.
struct CallContext {
  Interp &interp;
  std::string_view fn_name;
  const ImmutableString *source = nullptr;
  Position pos;

  Engine &engine() const noexcept;
  // The source name of the script being run (empty when it has none); `source` above is the
  // called function's own module.
  std::string_view run_source() const noexcept;
  // Calls a function by name through ordinary resolution (script functions unless native_only).
  NativeResult call_by_name(std::string_view name, CallArgs args, bool native_only = false,
                            bool first_by_ref = false, bool is_method_call = false) const;
  // Calls a function pointer with the object (may be null) as `this`.
  NativeResult call_fn_ptr(const struct FnPtr &f, Dynamic *object, std::span<Dynamic> values) const;
  // The text of a value through the script-visible "to_string" or "to_debug".
  ImmutableString value_to_text(std::string_view fn, const Dynamic &v) const;
  // The variable of that name, newest first in the frame of the call and then in the frames
  // of the calls that led to it, then a variable of the base modules; none when none has it.
  std::optional<Dynamic> find_variable(std::string_view name) const;
  // Adds a variable of that name, unit, to the frame of the call, unless that frame has one.
  void declare_variable(std::string_view name) const;
};

// A function pointer that a native calls many times with the same number of values and no
// object (a sort's comparer): what the plain road of call_fn_ptr checks is checked once, while
// the run's environment stays as it was. Each call gives what call_fn_ptr gives.
class RepeatedCall {
public:
  RepeatedCall(const CallContext &ctx, const struct FnPtr &f, std::size_t count);
  ~RepeatedCall();
  RepeatedCall(const RepeatedCall &) = delete;
  RepeatedCall &operator=(const RepeatedCall &) = delete;
  // The result in out; false on an error, which goes into err.
  bool call(std::span<Dynamic> values, Dynamic &out, EvalErrorPtr &err) const;
  // The comparison (a BinOp) that call makes in place of the function for two integers, as
  // things stand; swapped: it compares the second value with the first. Zero: call would run
  // the function. A comparison made in place changes nothing this depends on.
  std::uint8_t in_place_comparison(bool &swapped) const;

private:
  const CallContext &ctx_;
  const struct FnPtr &f_;
  const struct ScriptFunction *plain_ = nullptr;
  std::uint64_t version_ = 0;
  // The calls' lent frames are guarded here, once for them all (Interp::lent_guarded): a
  // throw takes them down from guard_start_ on.
  bool guard_ = false;
  std::size_t guard_start_ = 0;
  int exceptions_ = 0;
  // The function's body is `p < q` (any comparison) of its two parameters: the comparison of
  // value lhs_ with the other, which a plain run of two integers makes in place.
  std::uint8_t compare_ = 0;
  std::uint8_t lhs_ = 0;
};

// The one raw signature every native function has.
using NativeFn = NativeResult (*)(const CallContext &ctx, CallArgs args);

namespace fn_flags {
// The first argument is taken by reference and may be changed in place.
inline constexpr std::uint8_t method = 0x01;
// Does not change its first argument: allowed on constants.
inline constexpr std::uint8_t pure = 0x02;
// Gives different answers for the same arguments: never folded at compile time.
inline constexpr std::uint8_t volatile_ = 0x04;
// Reachable by its plain name wherever the module's index is searched.
inline constexpr std::uint8_t global_ns = 0x08;
// A method that gets its receiver as the caller holds it, shared cell and all, so that it can
// hand back the very object it was called on (a chained call changes the same one).
inline constexpr std::uint8_t receiver_as_held = 0x10;
} // namespace fn_flags

// One row of a registration table: tables are plain data, so registering hundreds of
// functions instantiates nothing per function.
struct NativeFnDesc {
  std::string_view name;
  NativeFn fn;
  std::uint8_t flags;
  std::uint8_t param_count;
  TypeId params[6]; // a receiver and five arguments at most
  // What the function gives back, for listings and help (any: varies).
  TypeId ret = type_ids::any;
};

} // namespace scrivel
