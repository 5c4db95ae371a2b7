#pragma once

#include "domain/text/blank.h"

#include <string>
#include <string_view>

// Small text rules shared by the collection file readers and writers.
namespace selvor::opencollection {

// Trims and blank tests use Unicode white space, as the request fields do.
inline std::string_view trim_view(std::string_view text) { return trim_unicode(text); }
using selvor::is_blank;
inline bool iequals(std::string_view a, std::string_view b) { return iequals_ascii(a, b); }
using selvor::ascii_lower;
using selvor::ascii_upper;

} // namespace selvor::opencollection
