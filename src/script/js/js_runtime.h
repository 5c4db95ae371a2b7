#pragma once

#include "scrivel/func/native_fn.h"

#include <span>

namespace selvor::script {

// The JavaScript emulation's function tables, in registration order; every engine of a run
// gets them, whatever the script's syntax.
std::span<const scrivel::NativeFnDesc> js_value_functions();
std::span<const scrivel::NativeFnDesc> js_object_functions();
std::span<const scrivel::NativeFnDesc> js_builtin_functions();
std::span<const scrivel::NativeFnDesc> js_regex_functions();
std::span<const scrivel::NativeFnDesc> js_buffer_functions();
// encodeURIComponent, encodeURI and their decoders, as JavaScript words them.
std::span<const scrivel::NativeFnDesc> js_uri_functions();
// typeof, json_path and the pattern functions of the script library.
std::span<const scrivel::NativeFnDesc> script_text_functions();

} // namespace selvor::script
