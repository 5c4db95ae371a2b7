/*
 * Gives native functions their run's handles, kept in the engine's host_data, and small argument
 * helpers.
 */
#include "script/run/run_handles.h"

#include "domain/text/blank.h"
#include "script/run/value_text.h"
#include "scrivel/api/engine.h"

namespace selvor::script {

RunHandles &run_handles(const scrivel::CallContext &ctx) {
  return *static_cast<RunHandles *>(ctx.engine().host_data.get());
}

// An argument that is no string gives an empty view. The view owns nothing, so callers copy what
// they keep.
std::string_view arg_text(scrivel::CallArgs a, std::size_t i) noexcept {
  const scrivel::ImmutableString *s = string_of(*a[i]);
  return s ? s->view() : std::string_view();
}

std::string_view trim_name(std::string_view s) noexcept { return trim_unicode(s); }

scrivel::NativeResult unit_result() { return scrivel::Dynamic(); }

} // namespace selvor::script
