#pragma once

#include "scrivel/func/native_fn.h"

#include <span>

namespace selvor::script::postman {

// The rest of Postman's sandbox that translated scripts call by name: its global table (the
// names a script assigns without declaring), require of the sandbox's own modules, atob and
// btoa, uuid and the refused dynamic import.
std::span<const scrivel::NativeFnDesc> pm_sandbox_functions();

} // namespace selvor::script::postman
