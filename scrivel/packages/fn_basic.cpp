/*
 * Exposes the name of a function pointer and whether it is anonymous, by reading the FnPtr in the
 * first argument without changing it.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/fn_ptr.h"

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::G;
using pkg::M;
using pkg::P;

NativeResult name(const CallContext &, CallArgs a) {
  return Dynamic::from_string(a[0]->as_fn_ptr().fn_name);
}
NativeResult is_anonymous(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(a[0]->as_fn_ptr().is_anonymous());
}

// Each function has two rows, a plain name and a get$ name with the G flag added; the last field
// gives the result type.
constexpr NativeFnDesc fn_basic_natives[] = {
    {"name", name, M | P, 1, {fn_ptr}, string},
    {"get$name", name, M | P | G, 1, {fn_ptr}, string},
    {"is_anonymous", is_anonymous, M | P, 1, {fn_ptr}, boolean},
    {"get$is_anonymous", is_anonymous, M | P | G, 1, {fn_ptr}, boolean},
};

} // namespace

void register_fn_basic(ScriptModule &m) { m.register_natives(fn_basic_natives); }

} // namespace scrivel
