// axios_spec: the request description of an axios call, which goes out through http(...) and so
// under its rules (http and https only, no local files).
#include "script/node/node_modules.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "scrivel/types/script_map.h"

namespace selvor::script::node {

using scrivel::Dynamic;
using scrivel::ScriptMap;

Dynamic axios_spec(const Dynamic &url, std::string_view method, const Dynamic &data,
                   const Dynamic &config) {
  ScriptMap m;
  m.set("url", read_through(url).clone());
  m.set("method", Dynamic::from_text(method));
  if (!read_through(data).is_unit())
    m.set("data", read_through(data).clone());
  if (const ScriptMap *c = map_of(config); c && !is_js_null(config))
    if (const Dynamic *headers = c->find("headers"))
      m.set("headers", read_through(*headers).clone());
  return Dynamic::from_map(std::move(m));
}

namespace {

scrivel::NativeResult f_axios_spec(const scrivel::CallContext &, scrivel::CallArgs a) {
  return axios_spec(*a[0], a[1]->as_string().view(), *a[2], *a[3]);
}

namespace T = scrivel::type_ids;
using native_flags::P;
const scrivel::NativeFnDesc node_axios_table[] = {
    {"axios_spec", f_axios_spec, P, 4, {T::any, T::string, T::any, T::any}, T::map},
};

} // namespace

std::span<const scrivel::NativeFnDesc> node_axios_functions() { return node_axios_table; }

} // namespace selvor::script::node
