#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace selvor::rows {

// An `expanded_example` that matches no row: every example collapsed.
inline constexpr std::size_t no_example_row = std::numeric_limits<std::size_t>::max();

// What the per-item rows of the main window keep between frames. Main thread only.
struct RowsState {
  // None until the user opens or closes an example; then a row index or `no_example_row`.
  std::optional<std::size_t> expanded_example;
  // The option row under the pointer in the open option menu.
  std::optional<std::size_t> hovered_option;
};

} // namespace selvor::rows
