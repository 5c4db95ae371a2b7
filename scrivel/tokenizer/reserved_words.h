#pragma once

#include <string_view>

namespace scrivel {

struct ReservedWord {
  bool reserved = false;
  // print, debug, eval, Fn, call, curry, type_of, is_def_var, is_def_fn, is_shared.
  bool keyword_function = false;
  // call, curry, type_of, is_shared may also be called method-style.
  bool method_allowed = false;
};

// Reserved words and symbols of the language and of languages script authors come from.
ReservedWord lookup_reserved_word(std::string_view text);

} // namespace scrivel
