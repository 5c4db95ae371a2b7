#pragma once

#include "scrivel/func/native_fn.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace selvor::script {

// moment and Date in scripts: a date is an integer of UTC milliseconds. The translation calls
// the moment_* functions for moment chains; a date held in a variable takes moment's and
// Date's methods (d.format(), d.add(1, "day"), d.getTime()...), the changing ones in place.
std::span<const scrivel::NativeFnDesc> moment_date_functions();
// A date text as Date reads it: local unless it names its zone; the invalid instant when it
// names no date.
std::int64_t js_date_of_text(std::string_view text);

} // namespace selvor::script
