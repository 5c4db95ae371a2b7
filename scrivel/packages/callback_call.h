#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/fn_ptr.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace scrivel {

// One callback call of a package function. A script body is called in the one shape its
// parameter count fits; otherwise the shapes are tried in order (a method call on the object,
// the plain arguments, the plain arguments and the extra one), moving on only while the
// function is not found. Failures come back wrapped in the member's name. Without an object
// there is no method shape at all: the plain arguments come first.
struct CallbackShapes {
  Dynamic *object;
  std::vector<Dynamic> method_args;
  std::vector<Dynamic> plain_args;
  std::optional<Dynamic> extra;
  // The plain shapes begin with a copy of the object, made only for a call that passes it.
  bool object_first = false;
};
NativeResult call_callback(const CallContext &ctx, const FnPtr &f, std::string_view member,
                           CallbackShapes shapes);

// A callback's failure as the package function reports it: wrapped in the function's name and
// the running script's source name.
EvalErrorPtr wrap_callback_error(const CallContext &ctx, std::string_view member,
                                 EvalErrorPtr inner);

// A callback result that accepts: boolean true, directly or in a shared cell being read.
bool callback_accepts(const Dynamic &v) noexcept;

// The function pointer a text names; an invalid name gives the parse or not-found error.
std::expected<FnPtr, EvalErrorPtr> fn_ptr_from_name(std::string_view text);

} // namespace scrivel
