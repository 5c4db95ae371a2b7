#pragma once

#include "domain/records/header_pair.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// What the response's Visualizer tab shows. The table has no filter or sort of its own: the tab
// offers no control that would set them, so the rows are the array's, in its order.
struct VisualizerModel {
  enum class Kind : std::uint8_t { none, no_body, not_available, html_text, image, json_table };
  Kind kind = Kind::none;
  // The HTML body without its tags.
  std::string text;
  // JSON table: "{number}  {element}" per element, numbered from 1.
  std::vector<std::string> rows;
  std::size_t row_count = 0;
};

// Rows of a JSON table beyond this are counted but not built, so that an array of millions
// does not make millions of texts each time the model is made.
inline constexpr std::size_t max_visualizer_rows = 10000;

VisualizerModel build_visualizer_model(const std::vector<HeaderPair> &headers,
                                       std::string_view body);
// The text of an HTML document without its tags, a line feed in place of each '>'.
std::string html_to_plain_text(std::string_view html);

} // namespace selvor
