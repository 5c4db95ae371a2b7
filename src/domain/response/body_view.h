#pragma once

#include "domain/records/header_pair.h"
#include "domain/response/shared_body.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// A foldable range of display rows.
struct BodyFold {
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
  // Rows inside indented exactly two bytes more than the opening row.
  std::uint32_t item_count = 0;
  char opening = '{';

  bool operator==(const BodyFold &) const = default;
};

struct BodyIndex {
  std::vector<std::uint32_t> row_starts;
  std::vector<BodyFold> folds;
};

// The body of a response as the viewer shows it. `body` and `raw` are what was received and
// are never changed by formatting; only `display` holds the formatted text. Copies of a view
// share the received bytes.
struct ResponseBodyView {
  SharedBody body;
  std::optional<SharedBody> raw;
  // None: the display is the body itself.
  std::shared_ptr<const std::string> display;
  std::vector<std::uint32_t> row_starts;
  std::vector<BodyFold> folds;
  std::uint64_t version = 0;

  std::string_view display_text() const { return display ? *display : body.view(); }
};

// Bodies up to this size are pretty-printed when they are JSON.
inline constexpr std::size_t max_formatted_body_bytes = 131072;
inline constexpr std::size_t max_row_bytes = 512;

void format_response_body(ResponseBodyView &view);
void set_response_body(ResponseBodyView &view, SharedBody body, BodyIndex index);
void clear_response_body(ResponseBodyView &view);
// Takes the bytes received as the body: invalid UTF-8 is replaced in `body`, and `raw` keeps
// the bytes as they came when that changed them or when `image`. Valid text is moved, not copied.
void take_received_bytes(ResponseBodyView &view, std::string bytes, bool image);

BodyIndex index_body_text(std::string_view text);
// Appends the row starts of `text` from `offset` (a character boundary) on.
void row_starts_from(std::vector<std::uint32_t> &rows, std::string_view text, std::size_t offset);
// Updates the rows of a text that grew (a streamed body).
void extend_row_starts(std::vector<std::uint32_t> &rows, std::string_view text);

bool is_image_media_type(const std::vector<HeaderPair> &headers);

} // namespace selvor
