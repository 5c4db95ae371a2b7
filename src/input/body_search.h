#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::input {

// Non-overlapping occurrences of `query` in the body, ASCII letters compared without case.
std::vector<std::pair<size_t, size_t>> body_search_matches(std::string_view body,
                                                           std::string_view query);

struct BodySearchStep {
  std::optional<size_t> current;     // the new current match
  std::optional<std::string> status; // the status message, none to leave it
};
// Enter (forwards) or shift-Enter (backwards) in the body search box.
BodySearchStep step_body_search(size_t match_count, std::optional<size_t> current, bool backwards,
                                bool query_empty);

// The body editor's vertical offset that centres the line of `match_start`.
float body_search_scroll(std::string_view body, size_t match_start, float visible_height,
                         float largest_offset);

} // namespace selvor::input
