#pragma once

#include "scrivel/types/dynamic.h"

#include <utility>
#include <vector>

// The argument list of a call with one value or two; the values are moved in, never copied.
namespace selvor::script::postman {

inline std::vector<scrivel::Dynamic> one(scrivel::Dynamic v) {
  std::vector<scrivel::Dynamic> a;
  a.push_back(std::move(v));
  return a;
}

inline std::vector<scrivel::Dynamic> two(scrivel::Dynamic v, scrivel::Dynamic w) {
  std::vector<scrivel::Dynamic> a;
  a.push_back(std::move(v));
  a.push_back(std::move(w));
  return a;
}

} // namespace selvor::script::postman
