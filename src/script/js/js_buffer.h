#pragma once

#include "scrivel/types/dynamic.h"

#include <string>

namespace selvor::script {

// A new Buffer over the bytes (the Postman emulation's Buffer object).
scrivel::Dynamic buffer_value(std::string bytes);
// The bytes of a Buffer, a word array or an array of byte numbers; other values give their text.
std::string buffer_bytes(const scrivel::Dynamic &value);

} // namespace selvor::script
