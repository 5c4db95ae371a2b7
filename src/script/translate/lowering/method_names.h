#pragma once

#include <string_view>
#include <utility>

namespace selvor::bruno_script {

// JavaScript methods that translated scripts call under another name, and the names. Beside
// the thirteen of the first table, push and unshift name the in-place forms, and trimLeft and
// trimRight, JavaScript's old names, the trims they stand for.
inline constexpr std::pair<std::string_view, std::string_view> renamed_methods[] = {
    {"startsWith", "starts_with"}, {"endsWith", "ends_with"},
    {"toLowerCase", "to_lower"},   {"toUpperCase", "to_upper"},
    {"trim", "js_trim"},           {"trimStart", "js_trim_start"},
    {"trimEnd", "js_trim_end"},    {"split", "split"},
    {"toString", "to_string"},     {"pop", "pop"},
    {"join", "js_join"},           {"sort", "js_sort"},
    {"reverse", "js_reverse"},     {"push", "js_push"},
    {"unshift", "js_unshift"},     {"trimLeft", "js_trim_start"},
    {"trimRight", "js_trim_end"}};

// The JavaScript name of a method a translated script calls: what an error about it names.
constexpr std::string_view javascript_method_name(std::string_view called) noexcept {
  for (const auto &[js, scrivel] : renamed_methods)
    if (scrivel == called)
      return js;
  return called;
}

} // namespace selvor::bruno_script
