#pragma once

#include "scrivel/types/dynamic.h"

#include <string>

namespace selvor::script {

// Values in assertion messages as chai 4 writes them: strings in single quotes, objects and
// arrays with their members, cut at 40 UTF-16 units ("…(2)" for members left out).
std::string chai_inspect(const scrivel::Dynamic &v);
// chai's objDisplay: the inspected text, or a short form ("[ Array(20) ]",
// "{ Object (a, b, ...) }") when the text reaches 40 units.
std::string chai_obj_display(const scrivel::Dynamic &v);

} // namespace selvor::script
