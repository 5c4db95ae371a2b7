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

std::optional<std::string> module_object_value(std::string_view specifier) {
  specifier = trim_ascii(specifier, " \t");
  // The module as a value (const qs = require("querystring"); f(qs.stringify)): its calls are
  // lowered by name, its members as values are these functions.
  if (specifier == "querystring")
    return std::string(
        R"(#{ "parse": |t, s, e| qs_parse(js_string(t), s, e), )"
        R"("decode": |t, s, e| qs_parse(js_string(t), s, e), )"
        R"("stringify": |o, s, e| qs_stringify(o, s, e), "encode": |o, s, e| qs_stringify(o, s, e), )"
        R"("escape": |t| qs_escape(t), "unescape": |t| qs_unescape(js_string(t)) })");
  if (specifier == "xml2js")
    return std::string(
        R"(#{ "parseString": |x, o, f| if js_nullish(f) { xml2js_parse(x, #{}, o) } else { )"
        R"(xml2js_parse(x, o, f) } })");
  return std::nullopt;
}

bool is_supported_module(const LoweringContext &ctx, std::string_view module) {
  static constexpr std::string_view modules[] = {
      "url",    "ajv",    "tv4",    "uuid",   "chai",      "axios",       "lodash",
      "moment", "nanoid", "assert", "xml2js", "crypto-js", "querystring", "csv-parse/lib/sync"};
  if (std::find(std::begin(modules), std::end(modules), module) != std::end(modules))
    return true;
  if (base64_module_value(module))
    return true;
  return ctx.postman_mode && is_runtime_module(module);
}

std::string trimmed_module(std::string_view module) {
  return std::string(trim_ascii(trim_ascii(module, " \t\n\r"), "'\""));
}

void report_unsupported_require(LoweringContext &ctx, Span at, std::string_view module) {
  const std::string name = trimmed_module(module);
  if (is_supported_module(ctx, name))
    return;
  std::string message = "unsupported require('" + name + "')";
  const std::size_t before = ctx.diagnostics->size();
  add_diagnostic(ctx, at, message);
  const ScriptDiagnostic added = ctx.diagnostics->back();
  for (std::size_t i = 0; i < before; ++i)
    if ((*ctx.diagnostics)[i].message == added.message &&
        (*ctx.diagnostics)[i].line == added.line) {
      ctx.diagnostics->pop_back();
      return;
    }
}

} // namespace selvor::bruno_script
