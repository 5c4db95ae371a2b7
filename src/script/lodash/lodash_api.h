#pragma once

#include "scrivel/func/native_fn.h"

#include <span>

namespace selvor::script {

// lodash_call(name, args) and the functions the translation calls beside it (the wrappers
// _.negate, _.flip and _.once give back). Every engine gets them, whatever the syntax.
std::span<const scrivel::NativeFnDesc> lodash_functions();
// pick, omit, uniq, flatten, chunk and merge with fixed kinds, for Scrivel scripts.
std::span<const scrivel::NativeFnDesc> lodash_native_functions();

} // namespace selvor::script
