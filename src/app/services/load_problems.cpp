/*
 * Joins the load failures into one sentence for display, or yields nothing when there are none.
 */
#include "app/services/load_problems.h"

namespace selvor {

std::optional<std::string> load_failures_message(const LoadProblems &problems) {
  if (problems.empty())
    return std::nullopt;
  std::string out = "Selvor could not load ";
  for (size_t i = 0; i < problems.size(); ++i) {
    // Separates entries without a leading separator: "a: x; b: y".
    if (i)
      out += "; ";
    out += problems[i].first + ": " + problems[i].second;
  }
  return out;
}

} // namespace selvor
