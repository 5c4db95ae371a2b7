// The script functions of the Bruno objects.
#include "script/bruno/bruno_objects.h"

#include <algorithm>

namespace selvor::script::bruno {

namespace {

// Supplies the native function descriptors for the method names that Bruno script objects answer
// to. The names pass through build_table, which drops repeats, and then
// postman::pm_method_functions, which makes the descriptors from names alone.
// bruno_object_functions runs this once and afterwards hands out a view of the same table. All
// names that JsRequest and JsResponse accept in call_method are listed here, so a method added
// there should be added here too.
constexpr std::string_view method_names[] = {"getUrl",
                                             "setUrl",
                                             "getMethod",
                                             "setMethod",
                                             "setHeaders",
                                             "deleteHeaders",
                                             "getHeader",
                                             "setHeader",
                                             "deleteHeader",
                                             "getBody",
                                             "setBody",
                                             "setMaxRedirects",
                                             "getTimeout",
                                             "setTimeout",
                                             "getName",
                                             "getTags",
                                             "getPathParams",
                                             "getExecutionMode",
                                             "getAuthMode",
                                             "disableParsingResponseJson",
                                             "onFail",
                                             "getStatus",
                                             "getStatusText",
                                             "getResponseTime",
                                             "getSize",
                                             "getDataBuffer",
                                             "getHost",
                                             "getPath",
                                             "getQueryString",
                                             "getHeaders",
                                             "getUrl",
                                             "toString",
                                             "each_ctx",
                                             "one",
                                             "all",
                                             "count",
                                             "toJSON",
                                             "indexOf",
                                             "toObject",
                                             "each",
                                             "filter",
                                             "find",
                                             "map",
                                             "reduce",
                                             "add",
                                             "append",
                                             "upsert",
                                             "remove",
                                             "clear",
                                             "populate",
                                             "repopulate",
                                             "assimilate",
                                             "prepend",
                                             "insert",
                                             "insertAfter",
                                             "idx",
                                             "eachParent"};

// Keeps the first occurrence of each name and the order of the list. getUrl stands there twice, as
// both the request and the response have it, so 57 entries give 56 names. The search is linear for
// each name, which costs little on a list this short that is walked once.
std::vector<scrivel::NativeFnDesc> build_table() {
  std::vector<std::string_view> names;
  // The views point at string literals, so they stay valid after the local vector is gone.
  for (std::string_view n : method_names)
    if (std::find(names.begin(), names.end(), n) == names.end())
      names.push_back(n);
  return postman::pm_method_functions(names);
}

} // namespace

std::span<const scrivel::NativeFnDesc> bruno_object_functions() {
  // Built on the first call; C++ makes that initialisation happen once even when threads race for
  // it. The vector is const and lives until program exit, so the returned span does not dangle
  // through a reallocation.
  static const std::vector<scrivel::NativeFnDesc> table = build_table();
  return table;
}

} // namespace selvor::script::bruno
