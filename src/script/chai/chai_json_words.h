#pragma once

#include "scrivel/func/native_fn.h"

#include <span>

namespace selvor::script {

// Bruno's chai words on response data: jsonBody (a nested path, a value, or a path and its
// value) and jsonSchema (the subject validated as ajv validates, with ajv's errors).
std::span<const scrivel::NativeFnDesc> chai_json_word_functions();

} // namespace selvor::script
