/*
 * Gives an empty span, so it contributes no native functions.
 */
#include "domain/script/host_tables.h"

namespace selvor::domain::script {

std::span<const scrivel::NativeFnDesc> cookie_functions() { return {}; }

} // namespace selvor::domain::script
