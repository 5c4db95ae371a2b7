#pragma once

#include "scrivel/types/dynamic.h"

#include <limits>
#include <string>

namespace selvor::script {

// The width budget of a display in UTF-16 units; the walk lowers it as it descends.
// Assertion messages use 40, Node's assert messages no limit.
struct InspectOptions {
  double truncate = std::numeric_limits<double>::infinity();
};

// A value as chai 4's inspector writes it: strings in single quotes, numbers as JavaScript
// prints them ("+0" for zero), arrays and objects inline with their members, errors as
// "Name: message", long texts and lists cut to the budget ("…", "…(2)" for members left out).
// A value that holds itself shows "[Circular]" where it repeats.
std::string js_inspect(const scrivel::Dynamic &v, InspectOptions &options);
std::string js_inspect(const scrivel::Dynamic &v, double truncate);

// The budget of assertion messages.
inline constexpr double assertion_display_width = 40;

} // namespace selvor::script
