/*
 * Finds a query in the body text, steps a current match through the results with wrap-around, and
 * works out the scroll offset for a match.
 */
#include "input/body_search.h"
#include "domain/response/text_matches.h"

#include <algorithm>

namespace selvor::input {
std::vector<std::pair<size_t, size_t>> body_search_matches(std::string_view body,
                                                           std::string_view query) {
  // The response search's matching: non-overlapping, ASCII letters without case.
  std::vector<std::pair<size_t, size_t>> out;
  for (const TextMatch &m : find_text_matches(body, query, MatchOptions{}))
    out.emplace_back(m.start, m.end);
  return out;
}

BodySearchStep step_body_search(size_t n, std::optional<size_t> current, bool backwards,
                                bool query_empty) {
  if (n == 0)
    return {std::nullopt,
            query_empty ? std::nullopt : std::optional<std::string>("No body matches")};
  size_t k;
  if (current) {
    // The list may have shrunk since the index was stored, so it is clamped first. With 3 matches,
    // forwards from 2 gives 0 and backwards from 0 gives (0 + 2) % 3 = 2.
    size_t c = std::min(*current, n - 1);
    k = backwards ? (c + n - 1) % n : (c + 1) % n;
  } else {
    k = backwards ? n - 1 : 0;
  }
  return {k, "Body match " + std::to_string(k + 1) + "/" + std::to_string(n)};
}

float body_search_scroll(std::string_view body, size_t match_start, float visible_height,
                         float largest_offset) {
  match_start = std::min(match_start, body.size());
  auto line = static_cast<float>(
      std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(match_start), '\n'));
  // Two newlines before the match and a height of 100 give 46 + 12 + 11.5 - 50 = 19.5.
  float offset = line * 23 + 12 + 11.5f - 0.5f * visible_height;
  // A negative largest offset becomes 0, since std::clamp needs its bounds in order.
  return std::clamp(offset, 0.f, std::max(largest_offset, 0.f));
}

} // namespace selvor::input
