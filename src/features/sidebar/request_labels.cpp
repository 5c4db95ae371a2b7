/*
 * Turns a request's URL into the short text of its row and a time stamp into an age label. The
 * query variant builds on `endpoint_text`, and nothing here changes the request.
 */
#include "features/sidebar/request_labels.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::sidebar {

std::string endpoint_text(const RequestState &request) {
  const std::string &url = request.url;
  if (url.empty())
    return "Untitled";
  std::size_t start = 0;
  if (auto scheme = url.find("://"); scheme != std::string::npos) {
    start = url.find('/', scheme + 3);
    if (start == std::string::npos)
      return "/";
  } else {
    start = url.find('/');
    if (start == std::string::npos)
      return url;
  }
  std::size_t end = url.find_first_of("?#", start);
  std::string_view path(url.data() + start, (end == std::string::npos ? url.size() : end) - start);
  std::string out;
  while (!path.empty()) {
    // Searching from 1 skips the segment's own slash: "/a/b" yields "/a", then "/b".
    std::size_t slash = path.find('/', 1);
    std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    std::string_view body = segment.substr(1);
    bool replaced = false;
    // A lone ":" is plain text, and a parameter with no value or no match keeps its ":name" in the
    // label.
    if (body.size() > 1 && body.front() == ':')
      for (const auto &p : request.path_params)
        if (p.key == body.substr(1) && !p.value.empty()) {
          out += '/';
          out += p.value;
          replaced = true;
          break;
        }
    if (!replaced)
      out += segment;
  }
  return out.empty() ? "/" : out;
}

std::string endpoint_with_query_text(const RequestState &request) {
  std::string out = endpoint_text(request);
  const std::string &url = request.url;
  // A "?" after a "#" belongs to the fragment and is not a query.
  const std::size_t query = url.find('?');
  // A URL without a path to cut is its own label, its query in it already.
  if (query == std::string::npos || url.find('#') < query || out.find('?') != std::string::npos)
    return out;
  const std::size_t end = url.find('#', query);
  // A bare "?" adds nothing. Without a fragment `end` is `npos`, and `substr` stops at the end of
  // the URL.
  if (std::min(end, url.size()) - query > 1)
    out += url.substr(query, end - query);
  return out;
}

std::string relative_age_label(std::uint64_t then_ms, std::uint64_t now_ms) {
  // A time in the future counts as age 0, which avoids unsigned wraparound.
  std::uint64_t age = then_ms > now_ms ? 0 : now_ms - then_ms;
  if (age < 10'000)
    return "Just now";
  if (age < 60'000)
    return fmt::format("{}s ago", age / 1000);
  if (age < 3'600'000)
    return fmt::format("{}m ago", age / 60'000);
  if (age < 86'400'000)
    return fmt::format("{}h ago", age / 3'600'000);
  // "Yesterday" means 24 to 48 hours ago, not the calendar day; at 48 hours the label becomes "2d
  // ago".
  if (age < 172'800'000)
    return "Yesterday";
  return fmt::format("{}d ago", age / 86'400'000);
}

} // namespace selvor::sidebar
