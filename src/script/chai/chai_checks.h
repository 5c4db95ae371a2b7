#pragma once

#include "scrivel/func/native_fn.h"

#include <span>

namespace selvor::script {

// chai_has_property, chai_property_value, chai_property_equals, chai_equal, chai_include,
// chai_members, chai_keys, chai_throws, chai_delta and chai_regex_test: the checks behind
// translated assert and expect chains.
std::span<const scrivel::NativeFnDesc> chai_check_functions();

} // namespace selvor::script
