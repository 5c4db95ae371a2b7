/*
 * Fills the given module by running the registration routines of the built-in packages one after
 * another, handing the same module to each.
 */
#include "scrivel/packages/standard.h"

namespace scrivel {

void build_standard_package(ScriptModule &m) {
  register_lang_core(m);
  register_arithmetic(m);
  register_string_basic(m);
  register_iter_basic(m);
  register_fn_basic(m);
  register_bit_field(m);
  register_logic(m);
  register_math_basic(m);
  register_array_basic(m);
  register_blob_basic(m);
  register_map_basic(m);
  register_time_basic(m);
  register_string_more(m);
}

} // namespace scrivel
