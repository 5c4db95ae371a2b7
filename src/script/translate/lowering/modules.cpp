#include "script/translate/lowering/modules.h"

#include "domain/text/ascii.h"

#include <algorithm>
#include <utility>

namespace selvor::bruno_script {

std::optional<std::string> module_global_name(std::string_view specifier) {
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"ajv", "ajv"},
      {"tv4", "tv4"},
      {"url", "url"},
      {"uuid", "uuid"},
      {"axios", "axios"},
      {"lodash", "_"},
      {"moment", "moment"},
      {"assert", "assert"},
      {"xml2js", "xml2js"},
      {"crypto-js", "CryptoJS"},
      {"querystring", "querystring"},
      {"csv-parse/lib/sync", "csv_parse"},
  };
  for (const auto &[module, name] : table)
    if (module == specifier)
      return std::string(name);
  return std::nullopt;
}

bool is_runtime_module(std::string_view specifier) {
  static constexpr std::string_view modules[] = {"chai",
                                                 "atob",
                                                 "btoa",
                                                 "path",
                                                 "util",
                                                 "sugar",
                                                 "buffer",
                                                 "events",
                                                 "stream",
                                                 "timers",
                                                 "cheerio",
                                                 "lodash3",
                                                 "backbone",
                                                 "punycode",
                                                 "liquid-json",
                                                 "string_decoder",
                                                 "postman-collection"};
  specifier = trim_ascii(specifier, " \t");
  return std::find(std::begin(modules), std::end(modules), specifier) != std::end(modules);
}

std::optional<std::string> base64_module_value(std::string_view specifier) {
  specifier = trim_ascii(specifier, " \t");
  if (specifier == "atob")
    return std::string(R"(js_named_fn("atob", |s| atob(js_string(s))))");
  if (specifier == "btoa")
    return std::string(R"(js_named_fn("btoa", |s| btoa(js_string(s))))");
  return std::nullopt;
}

} // namespace selvor::bruno_script
