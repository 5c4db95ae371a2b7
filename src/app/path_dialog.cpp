/*
 * Waits for the dialog's answer and moves out its front path, treating an empty list like none.
 */
#include "app/path_dialog.h"

namespace selvor {

gui::Task<std::optional<std::string>>
first_chosen_path(gui::Task<std::optional<std::vector<std::string>>> answer) {
  auto paths = co_await answer;
  if (!paths || paths->empty())
    co_return std::nullopt;
  co_return std::move(paths->front());
}

} // namespace selvor
