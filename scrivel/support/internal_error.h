#pragma once

#include <string_view>

namespace scrivel {

// A broken invariant of the engine: no script error, it stops the program.
[[noreturn]] void internal_error(std::string_view message);

} // namespace scrivel
