#include "input/script_completions.h"

#include "input/text_boundaries.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <span>

namespace selvor::input {
namespace {

struct CatalogueName {
  const char *name;
  int kind;
};

// before-request: 99 entries.
constexpr CatalogueName scrivel_before[] = {
    {"set_header", 0},
    {"remove_header", 0},
    {"set_param", 0},
    {"set_url", 0},
    {"set_method", 0},
    {"set_body", 0},
    {"set_var", 0},
    {"get_var", 0},
    {"set_env_var", 0},
    {"get_env_var", 0},
    {"set_collection_var", 0},
    {"get_collection_var", 0},
    {"set_folder_var", 0},
    {"get_folder_var", 0},
    {"set_request_var", 0},
    {"get_request_var", 0},
    {"set_global_var", 0},
    {"get_global_var", 0},
    {"data_get", 0},
    {"data_has", 0},
    {"data_to_map", 0},
    {"http", 0},
    {"log", 0},
    {"replace_in", 0},
    {"parse_json", 0},
    {"to_json", 0},
    {"json_path", 0},
    {"json_schema_valid", 0},
    {"base64_encode", 0},
    {"base64_decode", 0},
    {"hex_encode", 0},
    {"hex_decode", 0},
    {"md5", 0},
    {"sha1", 0},
    {"sha256", 0},
    {"sha512", 0},
    {"hmac_sha1", 0},
    {"hmac_sha256", 0},
    {"hmac_sha512", 0},
    {"pkce_challenge", 0},
    {"form_decode", 0},
    {"form_encode", 0},
    {"url_param", 0},
    {"url_parts", 0},
    {"url_decode", 0},
    {"url_encode", 0},
    {"random_string", 0},
    {"random_int", 0},
    {"uuid", 0},
    {"now", 0},
    {"format_date", 0},
    {"parse_date", 0},
    {"add_duration", 0},
    {"sleep", 0},
    {"matches", 0},
    {"regex_find", 0},
    {"regex_replace", 0},
    {"get", 0},
    {"has", 0},
    {"is_empty", 0},
    {"pick", 0},
    {"omit", 0},
    {"uniq", 0},
    {"flatten", 0},
    {"chunk", 0},
    {"merge", 0},
    {"csv_parse", 0},
    {"xml_to_json", 0},
    {"truthy", 0},
    {"js_eq", 0},
    {"type_of", 0},
    {"set_next_request", 0},
    {"skip_request", 0},
    {"unset_var", 0},
    {"has_var", 0},
    {"env_set", 0},
    {"env_get", 0},
    {"env_has", 0},
    {"env_unset", 0},
    {"env_clear", 0},
    {"env_to_map", 0},
    {"globals_set", 0},
    {"globals_get", 0},
    {"globals_has", 0},
    {"globals_unset", 0},
    {"globals_clear", 0},
    {"globals_to_map", 0},
    {"collection_set", 0},
    {"collection_get", 0},
    {"collection_has", 0},
    {"collection_unset", 0},
    {"collection_clear", 0},
    {"collection_to_map", 0},
    {"vars_set", 0},
    {"vars_get", 0},
    {"vars_has", 0},
    {"vars_unset", 0},
    {"vars_clear", 0},
    {"vars_to_map", 0},
};

// after-response: 117 entries.
constexpr CatalogueName scrivel_after[] = {
    {"test", 0},
    {"assert", 0},
    {"assert_eq", 0},
    {"skip_test", 0},
    {"test_index", 0},
    {"http", 0},
    {"set_var", 0},
    {"get_var", 0},
    {"set_env_var", 0},
    {"get_env_var", 0},
    {"set_collection_var", 0},
    {"get_collection_var", 0},
    {"set_folder_var", 0},
    {"get_folder_var", 0},
    {"set_request_var", 0},
    {"get_request_var", 0},
    {"set_global_var", 0},
    {"get_global_var", 0},
    {"data_get", 0},
    {"data_has", 0},
    {"data_to_map", 0},
    {"log", 0},
    {"parse_json", 0},
    {"to_json", 0},
    {"json_path", 0},
    {"json_schema_valid", 0},
    {"base64_encode", 0},
    {"base64_decode", 0},
    {"hex_encode", 0},
    {"hex_decode", 0},
    {"md5", 0},
    {"sha1", 0},
    {"sha256", 0},
    {"sha512", 0},
    {"hmac_sha1", 0},
    {"hmac_sha256", 0},
    {"hmac_sha512", 0},
    {"form_decode", 0},
    {"form_encode", 0},
    {"url_param", 0},
    {"url_parts", 0},
    {"url_decode", 0},
    {"url_encode", 0},
    {"random_string", 0},
    {"random_int", 0},
    {"uuid", 0},
    {"now", 0},
    {"format_date", 0},
    {"parse_date", 0},
    {"add_duration", 0},
    {"sleep", 0},
    {"matches", 0},
    {"regex_find", 0},
    {"regex_replace", 0},
    {"get", 0},
    {"has", 0},
    {"is_empty", 0},
    {"pick", 0},
    {"omit", 0},
    {"uniq", 0},
    {"flatten", 0},
    {"chunk", 0},
    {"merge", 0},
    {"csv_parse", 0},
    {"xml_to_json", 0},
    {"truthy", 0},
    {"js_eq", 0},
    {"type_of", 0},
    {"set_next_request", 0},
    {"skip_request", 0},
    {"unset_var", 0},
    {"has_var", 0},
    {"env_set", 0},
    {"env_get", 0},
    {"env_has", 0},
    {"env_unset", 0},
    {"env_clear", 0},
    {"env_to_map", 0},
    {"globals_set", 0},
    {"globals_get", 0},
    {"globals_has", 0},
    {"globals_unset", 0},
    {"globals_clear", 0},
    {"globals_to_map", 0},
    {"collection_set", 0},
    {"collection_get", 0},
    {"collection_has", 0},
    {"collection_unset", 0},
    {"collection_clear", 0},
    {"collection_to_map", 0},
    {"vars_set", 0},
    {"vars_get", 0},
    {"vars_has", 0},
    {"vars_unset", 0},
    {"vars_clear", 0},
    {"vars_to_map", 0},
    {"replace_in", 0},
    {"header", 0},
    {"res", 1},
    {"info", 1},
    {"info.requestName", 1},
    {"info.eventName", 1},
    {"info.iteration", 1},
    {"info.iterationCount", 1},
    {"res.status", 1},
    {"res.statusText", 1},
    {"res.body", 1},
    {"res.headers", 1},
    {"res.cookies", 1},
    {"res.responseTime", 1},
    {"res.size", 1},
    {"res.text", 1},
    {"req", 1},
    {"req.url", 1},
    {"req.method", 1},
    {"req.headers", 1},
    {"req.body", 1},
};

// Postman: the 43 entries both phases start with.
constexpr CatalogueName postman_common[] = {
    {"pm.environment.get", 0},
    {"pm.environment.set", 0},
    {"pm.environment.has", 0},
    {"pm.environment.unset", 0},
    {"pm.environment.toObject", 0},
    {"pm.environment.clear", 0},
    {"pm.environment.name", 1},
    {"pm.variables.get", 0},
    {"pm.variables.set", 0},
    {"pm.variables.has", 0},
    {"pm.variables.replaceIn", 0},
    {"pm.variables.toObject", 0},
    {"pm.collectionVariables.get", 0},
    {"pm.collectionVariables.set", 0},
    {"pm.collectionVariables.has", 0},
    {"pm.collectionVariables.unset", 0},
    {"pm.collectionVariables.clear", 0},
    {"pm.collectionVariables.toObject", 0},
    {"pm.globals.get", 0},
    {"pm.globals.set", 0},
    {"pm.globals.has", 0},
    {"pm.globals.unset", 0},
    {"pm.globals.clear", 0},
    {"pm.globals.toObject", 0},
    {"pm.iterationData.get", 0},
    {"pm.info.requestName", 1},
    {"pm.info.eventName", 1},
    {"pm.info.iteration", 1},
    {"pm.sendRequest", 0},
    {"pm.setNextRequest", 0},
    {"pm.execution.setNextRequest", 0},
    {"pm.execution.runRequest", 0},
    {"pm.cookies.get", 0},
    {"pm.cookies.has", 0},
    {"pm.cookies.toObject", 0},
    {"pm.cookies.jar", 0},
    {"console.log", 0},
    {"require", 0},
    {"JSON.parse", 0},
    {"JSON.stringify", 0},
    {"pm.visualizer.set", 0},
    {"pm.vault.get", 0},
    {"pm.require", 0},
};
// Postman before-request: 55 entries with the common ones.
constexpr CatalogueName postman_before[] = {
    {"pm.request.url", 1},
    {"pm.request.url.getHost", 0},
    {"pm.request.url.getPath", 0},
    {"pm.request.url.getQueryString", 0},
    {"pm.request.method", 1},
    {"pm.request.body", 1},
    {"pm.request.headers.add", 0},
    {"pm.request.headers.upsert", 0},
    {"pm.request.headers.remove", 0},
    {"pm.request.headers.get", 0},
    {"pm.request.headers.has", 0},
    {"pm.execution.skipRequest", 0},
};
// Postman after-response: 60 entries with the common ones.
constexpr CatalogueName postman_after[] = {
    {"pm.test", 0},
    {"pm.expect", 0},
    {"pm.expect.fail", 0},
    {"pm.response.json", 0},
    {"pm.response.text", 0},
    {"pm.response.code", 1},
    {"pm.response.status", 1},
    {"pm.response.responseTime", 1},
    {"pm.response.size", 0},
    {"pm.response.headers", 1},
    {"pm.response.headers.get", 0},
    {"pm.response.headers.has", 0},
    {"pm.response.to.have.status", 0},
    {"pm.response.to.have.header", 0},
    {"pm.response.to.have.body", 0},
    {"pm.response.to.have.jsonBody", 0},
    {"pm.response.to.have.jsonSchema", 0},
};

// Bruno: the 38 entries both phases start with.
constexpr CatalogueName bruno_common[] = {
    {"bru.getEnvVar", 0},
    {"bru.setEnvVar", 0},
    {"bru.hasEnvVar", 0},
    {"bru.deleteEnvVar", 0},
    {"bru.getAllEnvVars", 0},
    {"bru.getEnvName", 0},
    {"bru.getVar", 0},
    {"bru.setVar", 0},
    {"bru.hasVar", 0},
    {"bru.deleteVar", 0},
    {"bru.getAllVars", 0},
    {"bru.interpolate", 0},
    {"bru.getCollectionVar", 0},
    {"bru.setCollectionVar", 0},
    {"bru.hasCollectionVar", 0},
    {"bru.deleteCollectionVar", 0},
    {"bru.getFolderVar", 0},
    {"bru.getRequestVar", 0},
    {"bru.getGlobalEnvVar", 0},
    {"bru.setGlobalEnvVar", 0},
    {"bru.getProcessEnv", 0},
    {"bru.sendRequest", 0},
    {"bru.runRequest", 0},
    {"bru.sleep", 0},
    {"bru.setNextRequest", 0},
    {"bru.runner.setNextRequest", 0},
    {"bru.runner.stopExecution", 0},
    {"bru.cookies.jar", 0},
    {"req.getUrl", 0},
    {"req.getMethod", 0},
    {"req.getHeader", 0},
    {"req.getHeaders", 0},
    {"req.getBody", 0},
    {"req.getName", 0},
    {"console.log", 0},
    {"require", 0},
    {"JSON.parse", 0},
    {"JSON.stringify", 0},
};
// Bruno before-request: 49 entries with the common ones.
constexpr CatalogueName bruno_before[] = {
    {"req.setUrl", 0},
    {"req.setMethod", 0},
    {"req.setHeader", 0},
    {"req.setHeaders", 0},
    {"req.deleteHeader", 0},
    {"req.setBody", 0},
    {"req.setTimeout", 0},
    {"req.getHost", 0},
    {"req.getPath", 0},
    {"req.getQueryString", 0},
    {"bru.runner.skipRequest", 0},
};
// Bruno after-response: 55 entries with the common ones.
constexpr CatalogueName bruno_after[] = {
    {"test", 0},
    {"expect", 0},
    {"expect.fail", 0},
    {"res.status", 1},
    {"res.getStatus", 0},
    {"res.statusText", 1},
    {"res.getStatusText", 0},
    {"res.body", 1},
    {"res.getBody", 0},
    {"res.headers", 1},
    {"res.getHeader", 0},
    {"res.getHeaders", 0},
    {"res.responseTime", 1},
    {"res.getResponseTime", 0},
    {"res.getSize", 0},
    {"res.getDataBuffer", 0},
    {"res.getUrl", 0},
};

struct Fixed {
  const char *name, *signature, *description;
};

constexpr Fixed check_expressions[] = {
    {"res.status", "res.status", "HTTP status code, as a number"},
    {"res.statusText", "res.statusText", "HTTP status text"},
    {"res.body", "res.body.path.to.field", "A field of the JSON body, by dotted path"},
    {"res.responseTime", "res.responseTime", "Round trip duration in milliseconds"},
    {"res.size", "res.size", "Response size in bytes"},
    {"res.headers", "res.headers.name", "A response header, by name"},
};

constexpr Fixed check_operators[] = {
    {"eq", "eq <value>", "Equal to"},
    {"neq", "neq <value>", "Not equal to"},
    {"gt", "gt <number>", "Greater than"},
    {"gte", "gte <number>", "Greater than or equal to"},
    {"lt", "lt <number>", "Less than"},
    {"lte", "lte <number>", "Less than or equal to"},
    {"contains", "contains <text>", "Contains the substring"},
    {"notContains", "notContains <text>", "Does not contain it"},
    {"startsWith", "startsWith <text>", "Starts with the substring"},
    {"endsWith", "endsWith <text>", "Ends with the substring"},
    {"matches", "matches <regex>", "Matches the regular expression"},
    {"notMatches", "notMatches <regex>", "Does not match it"},
    {"length", "length <number>", "Has exactly this many items"},
    {"isEmpty", "isEmpty", "Empty string, array, object, or null"},
    {"isNotEmpty", "isNotEmpty", "Not empty"},
    {"isNull", "isNull", "Is null"},
    {"isDefined", "isDefined", "Present (null counts)"},
    {"isUndefined", "isUndefined", "Absent from the response"},
    {"isTruthy", "isTruthy", "Truthy"},
    {"isFalsy", "isFalsy", "Falsy"},
    {"isNumber", "isNumber", "Is a number"},
    {"isString", "isString", "Is a string"},
    {"isBoolean", "isBoolean", "Is a boolean"},
    {"isArray", "isArray", "Is an array"},
    {"isJson", "isJson", "Is an object or an array"},
    {"in", "in <a, b, c>", "In a comma-separated list or JSON array"},
    {"notIn", "notIn <a, b, c>", "Not in that list"},
    {"between", "between <min> <max>", "Numeric range, inclusive"},
};

// The rows whose text the catalogues fix themselves.
std::optional<ScriptHelpText> built_in_help(ScriptSyntax syntax, bool before_request,
                                            std::string_view name) {
  if (name == "http")
    return ScriptHelpText{
        "http(#{method, url, headers, form, body})",
        before_request
            ? "Send a request of your own \xE2\x80\x94 how a token is fetched before the send"
            : "Send an HTTP request from post-response script"};
  if (name == "sleep")
    return ScriptHelpText{"sleep(ms)", "Pause execution for up to 5000 milliseconds"};
  if (name == "set_next_request")
    return ScriptHelpText{"set_next_request(name)",
                          "Set next request in runner (or () to stop run)"};
  if (name == "header")
    return ScriptHelpText{"header(res, name)",
                          "A response header, read case-insensitively; empty text when absent"};
  if (name == "test")
    return ScriptHelpText{syntax == ScriptSyntax::Bruno ? "test(name, () => { \xE2\x80\xA6 })"
                                                        : "test(name, passed)",
                          ""};
  if (name == "pm.expect")
    return ScriptHelpText{"pm.expect(value).to\xE2\x80\xA6", "Chai assertion"};
  if (name == "pm.sendRequest")
    return ScriptHelpText{"pm.sendRequest(req, (err, res) => \xE2\x80\xA6)",
                          "Send another HTTP request"};
  if (name == "pm.execution.skipRequest")
    return ScriptHelpText{"pm.execution.skipRequest()", "Don't send this request"};
  if (name == "res.getDataBuffer")
    return ScriptHelpText{"res.getDataBuffer()", "Raw response bytes when retained"};
  return std::nullopt;
}

// The rows of `common`, then those of `own`.
std::vector<HelpEntry> from_names(std::span<const CatalogueName> common,
                                  std::span<const CatalogueName> own, ScriptSyntax syntax,
                                  bool before_request, const ScriptHelpLookup &help) {
  std::vector<HelpEntry> out;
  out.reserve(common.size() + own.size());
  for (auto part : {common, own})
    for (auto &n : part) {
      HelpEntry e;
      e.name = n.name;
      e.kind = static_cast<HelpKind>(n.kind);
      std::optional<ScriptHelpText> text = built_in_help(syntax, before_request, e.name);
      if (!text && help)
        text = help(syntax, e.name);
      e.signature = text ? text->signature : e.kind == HelpKind::Function ? e.name + "()" : e.name;
      if (text)
        e.description = text->description;
      out.push_back(std::move(e));
    }
  return out;
}

template <size_t N> std::vector<HelpEntry> from_fixed(const Fixed (&rows)[N], HelpKind kind) {
  std::vector<HelpEntry> out;
  for (auto &r : rows)
    out.push_back({r.name, r.signature, r.description, kind});
  return out;
}

std::string lower(std::string_view s) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

bool is_script_field(const FieldId &f) {
  return f.kind == FieldKind::ScriptPreRequest || f.kind == FieldKind::ScriptAfterResponse ||
         f.kind == FieldKind::ScriptTests || f.kind == FieldKind::ScopeScript;
}

bool is_check_expression(const FieldId &f) {
  return f.kind == FieldKind::AssertExpression || f.kind == FieldKind::EnvCaptureExpression;
}

std::optional<ScriptCompletionItem> match(const HelpEntry &e, std::string_view word,
                                          std::string_view description) {
  if (word.empty())
    return ScriptCompletionItem{e, 0, 0, 0};
  std::string w = lower(word), n = lower(e.name);
  if (size_t at = n.find(w); at != std::string::npos)
    return ScriptCompletionItem{e, 1, at, at + w.size()};
  if (lower(description).find(w) != std::string::npos)
    return ScriptCompletionItem{e, 0, 0, 0};
  return std::nullopt;
}

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

} // namespace

std::optional<std::vector<HelpEntry>>
script_help_catalogue(const FieldId &field, ScriptSyntax syntax, const ScriptHelpLookup &help) {
  if (field.kind == FieldKind::AssertExpression || field.kind == FieldKind::EnvCaptureExpression)
    return from_fixed(check_expressions, HelpKind::Value);
  if (field.kind == FieldKind::AssertOperator)
    return from_fixed(check_operators, HelpKind::Operator);
  bool before = field.kind == FieldKind::ScriptPreRequest ||
                (field.kind == FieldKind::ScopeScript &&
                 field.row == static_cast<uint64_t>(ScriptPhase::BeforeRequest));
  if (!is_script_field(field))
    return std::nullopt;
  switch (syntax) {
  case ScriptSyntax::Postman:
    return before ? from_names(postman_common, postman_before, syntax, true, help)
                  : from_names(postman_common, postman_after, syntax, false, help);
  case ScriptSyntax::Bruno:
    return before ? from_names(bruno_common, bruno_before, syntax, true, help)
                  : from_names(bruno_common, bruno_after, syntax, false, help);
  case ScriptSyntax::Scrivel:
    break;
  }
  return before ? from_names({}, scrivel_before, syntax, true, help)
                : from_names({}, scrivel_after, syntax, false, help);
}

std::vector<ScriptCompletionItem>
script_completion_items(const std::vector<HelpEntry> &catalogue, const FieldId &field,
                        std::string_view word, const std::vector<ResponsePath> &response_paths) {
  std::vector<ScriptCompletionItem> out;
  for (auto &e : catalogue)
    if (auto m = match(e, word, e.description))
      out.push_back(std::move(*m));
  if (is_check_expression(field)) {
    std::vector<ScriptCompletionItem> paths;
    for (size_t i = 0; i < response_paths.size() && i < 200; ++i) {
      auto &p = response_paths[i];
      bool listed = std::any_of(out.begin(), out.end(), [&](const ScriptCompletionItem &it) {
        return it.entry.name == p.path;
      });
      if (listed)
        continue;
      HelpEntry e{p.path, p.path, p.value, HelpKind::ResponsePath};
      if (auto m = match(e, word, p.value))
        paths.push_back(std::move(*m));
    }
    std::stable_sort(paths.begin(), paths.end(),
                     [](auto &a, auto &b) { return a.entry.name < b.entry.name; });
    for (auto &p : paths)
      out.push_back(std::move(p));
  }
  return out;
}

std::string availability_probe(const HelpEntry &e) {
  if (e.kind == HelpKind::Value || e.kind == HelpKind::Operator)
    return e.name + ";";
  std::string samples;
  const std::string &sig = e.signature;
  size_t open = sig.find('(');
  if (open != std::string::npos) {
    size_t close = sig.rfind(')');
    std::string inner =
        close != std::string::npos && close > open ? sig.substr(open + 1, close - open - 1) : "";
    if (size_t cut = inner.find(")."); cut != std::string::npos)
      inner = inner.substr(0, cut);
    std::vector<std::string> parts;
    int depth = 0;
    std::string cur;
    for (char c : inner) {
      if (c == '(' || c == '[' || c == '{')
        ++depth;
      else if (c == ')' || c == ']' || c == '}')
        --depth;
      if (c == ',' && depth == 0) {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    parts.push_back(cur);
    for (auto &p : parts) {
      size_t a = p.find_first_not_of(" \t"), b = p.find_last_not_of(" \t");
      if (a == std::string::npos)
        continue;
      std::string part = p.substr(a, b - a + 1);
      std::string sample;
      if (part.find("=>") != std::string::npos)
        sample = "() => {}";
      else if (part.front() == '{')
        sample = "{key: \"x\", value: \"x\"}";
      else if (part == "null")
        sample = "null";
      else
        sample = "\"x\"";
      if (!samples.empty())
        samples += ", ";
      samples += sample;
    }
  }
  std::string tail = sig.find(").to") != std::string::npos ? ".to.equal(\"x\")" : "";
  return e.name + "(" + samples + ")" + tail + ";";
}

std::vector<ScriptCompletionItem> ScriptCompletions::items(const Context &context) const {
  if (!state_)
    return {};
  auto catalogue = script_help_catalogue(state_->field, context.syntax, context.help);
  if (!catalogue)
    return {};
  return script_completion_items(*catalogue, state_->field, state_->query, context.response_paths);
}

void ScriptCompletions::refresh(const FieldId &focused, std::optional<std::string_view> text,
                                size_t cursor, const Context &context) {
  auto catalogue = focused.is_none() ? std::nullopt
                                     : script_help_catalogue(focused, context.syntax, context.help);
  if (!catalogue || !text)
    return close();
  cursor = clamp_floor(*text, cursor);
  if (cursor == 0)
    return close();
  size_t start = cursor;
  while (start > 0 && word_char((*text)[start - 1]))
    --start;
  if (start == cursor || (start > 0 && (*text)[start - 1] == '{'))
    return close();
  std::string_view word = text->substr(start, cursor - start);
  auto found = script_completion_items(*catalogue, focused, word, context.response_paths);
  if (found.empty() || (found.size() == 1 && found[0].entry.name == word))
    return close();
  size_t selected = 0;
  if (state_ && state_->field == focused && state_->start == start)
    selected = std::min(state_->selected, found.size() - 1);
  state_ = ScriptCompletionState{std::string(word), focused, start, selected};
}

std::vector<ScriptCompletionRow> ScriptCompletions::rows(const Context &context) const {
  std::vector<ScriptCompletionRow> out;
  if (!state_)
    return out;
  bool probe = is_script_field(state_->field) && context.syntax != ScriptSyntax::Scrivel &&
               context.translates;
  auto found = items(context);
  for (size_t i = 0; i < found.size(); ++i) {
    bool available = true;
    const HelpEntry &e = found[i].entry;
    if (probe && e.kind != HelpKind::ResponsePath) {
      available = context.translates(availability_probe(e));
      // A bare call form says nothing of the arguments: a call with one or two texts counts.
      if (!available && e.kind == HelpKind::Function && e.signature == e.name + "()")
        available = context.translates(e.name + "(\"x\");") ||
                    context.translates(e.name + "(\"x\", \"x\");");
    }
    out.push_back({std::move(found[i]), i == state_->selected, available});
  }
  return out;
}

void ScriptCompletions::move_selection(int delta, const Context &context) {
  auto n = static_cast<long>(items(context).size());
  if (!state_ || n == 0)
    return;
  long s = (static_cast<long>(state_->selected) + delta) % n;
  state_->selected = static_cast<size_t>(s < 0 ? s + n : s);
}

std::optional<ScriptCompletions::Insertion>
ScriptCompletions::accept(const Context &context, const FieldId &focused, size_t cursor) {
  if (!state_)
    return std::nullopt;
  auto found = items(context);
  std::optional<Insertion> out;
  if (state_->selected < found.size() && state_->field == focused) {
    const HelpEntry &e = found[state_->selected].entry;
    bool call = e.kind == HelpKind::Function && is_script_field(focused);
    out = Insertion{focused, state_->start, std::max(cursor, state_->start),
                    call ? e.name + "()" : e.name, call};
  }
  state_.reset();
  return out;
}

} // namespace selvor::input
