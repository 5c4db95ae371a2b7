/*
 * Creates and recognizes JavaScript's null, and walks chains of shared cells for native calls that
 * read a value, change it or keep its identity.
 */
#include "script/js/js_null.h"

namespace selvor::script {

scrivel::Dynamic js_null() { return scrivel::Dynamic::from_host(std::make_unique<JsNull>()); }

const scrivel::Dynamic &read_through(const scrivel::Dynamic &v) noexcept {
  const scrivel::Dynamic *cur = &v;
  while (cur->is_shared()) {
    const scrivel::Dynamic *inner = cur->peek_shared();
    // An unreadable cell is returned as it is, so a result may still be shared.
    if (!inner)
      return *cur;
    cur = inner;
  }
  return *cur;
}

scrivel::Dynamic &write_through(scrivel::Dynamic &v) noexcept {
  return const_cast<scrivel::Dynamic &>(read_through(v));
}

scrivel::Dynamic the_object(const scrivel::Dynamic &v) {
  // Returns the outermost reference cell, skipping plain variable cells around it.
  for (const scrivel::Dynamic *cur = &v; cur->is_shared(); cur = &cur->as_shared().value)
    if (cur->as_shared().reference)
      return cur->clone();
  return read_through(v).clone();
}

const scrivel::Dynamic &arg_or_undefined(const std::vector<scrivel::Dynamic> &args,
                                         std::size_t i) noexcept {
  // Static, so the returned reference stays valid.
  static const scrivel::Dynamic none;
  return i < args.size() ? read_through(args[i]) : none;
}

bool is_js_null(const scrivel::Dynamic &v) noexcept {
  const auto &r = read_through(v);
  return r.is(scrivel::Kind::host) && r.as_host().host_type_id() == JsNull::type_id;
}

} // namespace selvor::script
