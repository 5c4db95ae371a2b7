#pragma once

#include <string_view>

namespace scrivel {

// Whether a name can be a script function's: an identifier that is not reserved (the keyword
// functions excepted).
bool is_valid_fn_name(std::string_view s);
// Whether a name starts with something other than an identifier character (an operator).
bool is_symbol(std::string_view s);
// Whether calls of this name may reach a script function.
bool has_script_hash_by_name(std::string_view name);

} // namespace scrivel
