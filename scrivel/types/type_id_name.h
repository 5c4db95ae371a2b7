#pragma once

#include "scrivel/types/dynamic.h"

#include <string_view>

namespace scrivel {

// The short name of a parameter or result type ("i64", "string", "range", "?" for a type the
// engine does not know).
std::string_view type_id_name(TypeId id) noexcept;

} // namespace scrivel
