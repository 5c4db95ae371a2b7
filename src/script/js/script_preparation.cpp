#include "script/js/script_preparation.h"

#include "script/translate/lowering/prepare_script.h"

#include <algorithm>
#include <array>
#include <vector>

namespace selvor::script {

namespace {

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t dot = path.find('.', at);
    if (dot == std::string_view::npos)
      dot = path.size();
    parts.push_back(path.substr(at, dot - at));
    at = dot + 1;
  }
  return parts;
}

bool listed(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The legacy postman.* functions the translation knows; the Postman emulation owns the rest.
constexpr std::array<std::string_view, 11> legacy_postman_functions = {
    "setEnvironmentVariable",    "getEnvironmentVariable", "clearEnvironmentVariable",
    "setGlobalVariable",         "getGlobalVariable",      "clearGlobalVariable",
    "clearEnvironmentVariables", "clearGlobalVariables",   "setNextRequest",
    "getResponseHeader",         "getResponseCookie"};

// Byte range of a zero-based line of the text, its line feed excluded.
std::pair<std::size_t, std::size_t> line_range(std::string_view text, std::size_t line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < line; ++i) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos)
      return {text.size(), text.size()};
    start = feed + 1;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos)
    end = text.size();
  if (end > start && text[end - 1] == '\r')
    --end;
  return {start, end};
}

std::optional<std::size_t> first_line_containing(std::string_view text, std::string_view what) {
  const std::size_t at = text.find(what);
  if (at == std::string_view::npos)
    return std::nullopt;
  return static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
}

} // namespace

bool postman_path_has_equivalent(std::string_view path) {
  const auto parts = split_path(path);
  if (parts.size() == 1)
    return parts[0] == "pm" || parts[0] == "postman";
  if (parts[0] == "postman")
    return parts[1] == "__execution" ||
           std::find(legacy_postman_functions.begin(), legacy_postman_functions.end(), parts[1]) !=
               legacy_postman_functions.end();
  if (parts[0] != "pm")
    return false;
  const std::string_view second = parts[1];
  if (listed(second, {"expect", "request", "cookies", "require", "response", "sendRequest",
                      "setNextRequest"}))
    return true;
  auto third_in = [&](std::initializer_list<std::string_view> words) {
    return parts.size() == 2 || listed(parts[2], words);
  };
  if (second == "info")
    return third_in({"eventName", "iteration", "requestId", "requestName", "iterationCount"});
  if (second == "test")
    return third_in({"index", "skip"});
  if (second == "vault")
    return third_in({"get", "set", "unset"});
  if (second == "visualizer")
    return third_in({"set", "clear"});
  if (second == "execution")
    return third_in({"location", "runRequest", "skipRequest", "setNextRequest"});
  if (listed(second,
             {"globals", "variables", "environment", "iterationData", "collectionVariables"}))
    return third_in({"id", "get", "set", "has", "name", "unset", "clear", "toJSON", "values",
                     "toObject", "replaceIn", "mutations", "syncVariablesTo", "syncVariablesFrom"});
  return false;
}

PreparedScript prepare_javascript_script(ScriptSyntax syntax, ScriptKind, std::string_view text) {
  auto prepared = bruno_script::prepare_script_text(syntax, text);
  PreparedScript out;
  out.text = std::move(prepared.text);
  for (const auto &d : prepared.diagnostics) {
    if (d.offset) {
      const std::size_t start = std::min(*d.offset, text.size());
      const std::size_t feed = text.find('\n', start);
      out.diagnostics.push_back(
          {start, feed == std::string_view::npos ? text.size() : feed, d.message});
    } else if (d.line) {
      const auto [start, end] = line_range(text, *d.line);
      out.diagnostics.push_back({start, end, d.message});
    } else {
      out.diagnostics.push_back({0, 0, d.message});
    }
  }
  for (const std::string &path : bruno_script::list_postman_references(out.text)) {
    if (postman_path_has_equivalent(path))
      continue;
    std::pair<std::size_t, std::size_t> range{0, 0};
    if (auto line = first_line_containing(text, path))
      range = line_range(text, *line);
    out.diagnostics.push_back({range.first, range.second, "no Selvor equivalent: " + path});
  }
  return out;
}

} // namespace selvor::script
