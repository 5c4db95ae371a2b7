#pragma once

#include "domain/records/header_pair.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace selvor {

// The colouring of a response body; the values are the highlighter's format bytes.
enum class ResponseLanguage : std::uint8_t {
  Json,
  Html,
  Xml,
  Css,
  JavaScript,
  Markdown,
  Yaml,
  Csv,
  Plain,
};

// From the first content-type header, else from how the shown text begins.
ResponseLanguage response_language_for(const std::vector<HeaderPair> &headers,
                                       std::string_view shown);
std::string_view response_language_name(ResponseLanguage language);

} // namespace selvor
