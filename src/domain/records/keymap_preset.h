#pragma once

#include "domain/records/enum_text.h"

#include <cstdint>

namespace selvor {

// The base set of key bindings, stored by name in the settings; the names keep their capitals.
enum class KeymapPreset : std::uint8_t { Selvor, Bruno, Postman, Yaak };
SELVOR_ENUM_TEXTS(KeymapPreset, "Selvor", "Bruno", "Postman", "Yaak");

} // namespace selvor
