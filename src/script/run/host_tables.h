#pragma once

#include "scrivel/func/native_fn.h"

#include <span>

namespace selvor::script {

// The host's native function tables, in registration order. Each is plain data; a run's
// state comes from the engine's RunHandles.
std::span<const scrivel::NativeFnDesc> request_change_functions();
std::span<const scrivel::NativeFnDesc> variables_functions();
// Bruno scripts' bru_ variable functions: they come before the host table, so they replace
// its forwarding forms of the same names and add the forms with 0, 1 and 3 arguments.
std::span<const scrivel::NativeFnDesc> bruno_variables_functions();
std::span<const scrivel::NativeFnDesc> event_loop_functions();
std::span<const scrivel::NativeFnDesc> run_request_functions();
std::span<const scrivel::NativeFnDesc> runner_control_functions(bool after_response);
std::span<const scrivel::NativeFnDesc> http_functions();
std::span<const scrivel::NativeFnDesc> test_assert_functions();
std::span<const scrivel::NativeFnDesc> cookie_functions();
std::span<const scrivel::NativeFnDesc> random_functions();
// vault_get, vault_set, vault_unset (entries kept as "vault:" global variables) and dynamic.
std::span<const scrivel::NativeFnDesc> vault_functions();
// Digests, hex, form and URL coding, URL parts and header rows of the script API.
std::span<const scrivel::NativeFnDesc> helper_functions();

} // namespace selvor::script
