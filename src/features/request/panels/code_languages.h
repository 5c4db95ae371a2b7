#pragma once

#include <array>
#include <string_view>

namespace selvor::layout {

// One language of the code panel's selector.
struct CodeLanguage {
  std::string_view key;
  std::string_view label;
  std::string_view upper_label;
};

// In menu order.
inline constexpr std::array<CodeLanguage, 5> code_languages{{
    {"python", "Python", "PYTHON"},
    {"javascript", "JavaScript", "JAVASCRIPT"},
    {"go", "Go", "GO"},
    {"java", "Java", "JAVA"},
    {"curl", "cURL", "CURL"},
}};

} // namespace selvor::layout
