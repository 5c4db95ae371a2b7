#pragma once

#include "scrivel/types/dynamic.h"

#include <string>

namespace selvor::script {

// A Buffer's value: text while its bytes are UTF-8, else a word array of them.
scrivel::Dynamic buffer_value(std::string bytes);
// The bytes of a Buffer, a word array or an array of byte numbers; other values give their text.
std::string buffer_bytes(const scrivel::Dynamic &value);

} // namespace selvor::script
