/*
 * Turns script values into the text that assertion messages show. Both functions rest on the same
 * inspector and width limit; the short form inspects first and falls back to a summary by kind
 * only when that text reaches the limit.
 */
#include "script/chai/chai_display.h"

#include "script/js/js_display.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::Kind;

std::string chai_inspect(const Dynamic &v) { return js_inspect(v, assertion_display_width); }

std::string chai_obj_display(const Dynamic &value) {
  std::string text = chai_inspect(value);
  if (static_cast<double>(utf16_of(text).size()) < assertion_display_width)
    return text;
  const Dynamic &v = read_through(value);
  if (v.is(Kind::fn_ptr)) {
    const std::string_view name = js_function_name(v.as_fn_ptr());
    return name.empty() ? "[Function]" : "[Function: " + std::string(name) + "]";
  }
  if (v.is(Kind::array))
    return "[ Array(" + std::to_string(v.as_array().size()) + ") ]";
  // Maps that carry either marker key are not plain objects, so they keep the inspected text
  // instead of a key list.
  if (v.is(Kind::map) && !v.as_map().find("__js_type") && !v.as_map().find("__js_proto")) {
    const auto keys = js_ordered_keys(v.as_map());
    std::string list;
    for (std::size_t i = 0; i < keys.size() && i < 2; ++i)
      list += (i ? ", " : "") + keys[i];
    if (keys.size() > 2)
      list += ", ...";
    return "{ Object (" + list + ") }";
  }
  // Long strings and other kinds without a summary end here.
  return text;
}

} // namespace selvor::script
