#pragma once

#include "domain/text/blank.h"

#include <string>
#include <string_view>

// Small text rules shared by the collection file readers and writers.
namespace selvor::opencollection {

// Trims and blank tests use Unicode white space, as the request fields do.
using selvor::ascii_lower;
using selvor::ascii_upper;
using selvor::iequals_ascii;
using selvor::is_blank;
using selvor::trim_unicode;

} // namespace selvor::opencollection
