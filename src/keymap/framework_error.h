#pragma once

#include "base/error.h"
#include "gui/core/error.h"

#include <expected>
#include <utility>

namespace selvor {

// A framework answer with Selvor's error type, so that SELVOR_TRY hands it on: the framework's
// errors carry only their message.
template <class T> std::expected<T, Error> with_selvor_error(std::expected<T, gui::Error> answer) {
  if (!answer)
    return std::unexpected(Error(std::move(answer.error().message)));
  return std::move(*answer);
}

} // namespace selvor
