#pragma once

#include <span>
#include <string_view>

namespace selvor::bruno_script {

// Every script function a translation can call by name (the runtime must register each), in
// byte order. Methods called on values are listed apart.
std::span<const std::string_view> emitted_function_names();

} // namespace selvor::bruno_script
