#pragma once

#include "base/error.h"

#include <expected>

namespace selvor {

// A reading error of a JSON text: the reader's message and, when it has one, its position
// (lines from 1; the column counts the bytes of the line up to the offending one).
using JsonError = Error;

template <class T> using JsonResult = std::expected<T, Error>;

} // namespace selvor
