#pragma once

#include "domain/records/header_pair.h"
#include "domain/response/shared_body.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

// A foldable range of display rows. Packed: a large body has a fold for every few rows, and
// padding would add a quarter to each.
struct [[gnu::packed]] BodyFold {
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

// The formatted text of a large JSON body, kept as where each row's line comes from in the
// body instead of as a copy beside it: rows are written out as they are shown.
class FormattedLines {
public:
  // The bytes of the whole formatted text.
  std::size_t size = 0;

  std::size_t rows() const { return rows_; }
  // Where the row's line has its first token in the body.
  std::uint32_t source(std::size_t row) const;
  int depth(std::size_t row) const {
    const Part &part = part_of(row);
    return part.depths[row - part.first_row];
  }
  // Whether the row goes on with the line of the row before it.
  bool continues(std::size_t row) const {
    if (row == 0)
      return false;
    const Part &part = part_of(row);
    return part.steps[row - part.first_row] == 0;
  }
  // What the rows hold, in bytes.
  std::size_t bytes() const;

  // The whole text, written out the first time a reader needs it whole (a search, a copy).
  const std::shared_ptr<const std::string> &whole(std::string_view body) const;

  // Each row's source is kept as its step from the row before (a line is short, so a step fits
  // in 16 bits), with the source of every `mark_rows`-th row: 3 bytes a row instead of 5.
  static constexpr std::size_t mark_rows = 64;
  static constexpr std::uint32_t most_step = 0xFFFF;
  // Takes the rows' steps (the first row's is ignored) and depths; `first` is row 0's source.
  void take_rows(std::vector<std::uint16_t> steps, std::vector<std::uint8_t> depths,
                 std::uint32_t first);
  // The same for a text formatted in parts, each part's rows kept where they were made: the
  // steps and depths of each part in order, a part's first step from the last row of the part
  // before.
  void take_parts(std::vector<std::vector<std::uint16_t>> steps,
                  std::vector<std::vector<std::uint8_t>> depths, std::uint32_t first);

private:
  struct Part {
    std::size_t first_row = 0;
    std::uint32_t first_source = 0;
    std::vector<std::uint16_t> steps;
    std::vector<std::uint8_t> depths;
  };
  const Part &part_of(std::size_t row) const;

  std::vector<Part> parts_;
  std::vector<std::uint32_t> marks_;
  std::size_t rows_ = 0;
  mutable std::once_flag written_;
  mutable std::shared_ptr<const std::string> whole_;
};

// The body of a response as the viewer shows it. `body` and `raw` are what was received and
// are never changed by formatting; only `display` (or `lines`) holds the formatted text.
// Copies of a view share the received bytes.
struct ResponseBodyView {
  SharedBody body;
  std::optional<SharedBody> raw;
  // None (and no `lines`): the display is the body itself.
  std::shared_ptr<const std::string> display;
  std::shared_ptr<const FormattedLines> lines;
  std::vector<std::uint32_t> row_starts;
  std::vector<BodyFold> folds;
  std::uint64_t version = 0;

  std::string_view display_text() const {
    return display ? *display : lines ? *lines->whole(body) : body.view();
  }
  // Whether the display is a formatted text rather than the body.
  bool formatted() const { return display || lines; }
};

// A large JSON body formatted: its text whole, or its lines when every one is short enough to
// be written out as it is shown.
struct FormattedBody {
  std::shared_ptr<const std::string> text;
  std::shared_ptr<const FormattedLines> lines;
  BodyIndex index;
};
// None when the body is not JSON. Large bodies are formatted in parts on a few threads;
// `parts` other than 0 sets how many at most (1: on this thread alone).
std::optional<FormattedBody> format_large_json(std::string_view body, std::size_t parts = 0);
// Shows the formatted text; the body stays as received.
void set_formatted_body(ResponseBodyView &view, FormattedBody formatted);

// Row `row` of the display text, as `row_text` would cut it; written into `scratch` when the
// display is kept as lines.
std::string_view shown_row(const ResponseBodyView &view, std::size_t row, std::string &scratch);
// The byte range [start, end) of that row in the display text.
std::pair<std::size_t, std::size_t> shown_row_range(const ResponseBodyView &view, std::size_t row);
// The display text from `from` to `to`, both moved back to character boundaries; only the
// rows it spans are written out when the display is kept as lines.
std::string shown_text_range(const ResponseBodyView &view, std::size_t from, std::size_t to);
// The bytes of the display text.
std::size_t display_size(const ResponseBodyView &view);

// Bodies up to this size are pretty-printed when they are JSON.
inline constexpr std::size_t max_formatted_body_bytes = 131072;
inline constexpr std::size_t max_row_bytes = 512;

void format_response_body(ResponseBodyView &view);
void set_response_body(ResponseBodyView &view, SharedBody body, BodyIndex index);
// Takes the bytes received as the body: invalid UTF-8 is replaced in `body`, and `raw` keeps
// the bytes as they came when that changed them or when `image`. Valid text is moved, not copied.
void take_received_bytes(ResponseBodyView &view, SharedBody bytes, bool image);

BodyIndex index_body_text(std::string_view text);
// Appends the row starts of `text` from `offset` (a character boundary) on.
void row_starts_from(std::vector<std::uint32_t> &rows, std::string_view text, std::size_t offset);
// Updates the rows of a text that grew (a streamed body).
void extend_row_starts(std::vector<std::uint32_t> &rows, std::string_view text);

// The index of a text that grows at its end (a streamed body), built as its bytes come, so
// that nothing is left to read after the last: `finish` gives what `index_body_text` gives.
class GrowingIndex {
public:
  // `expected`: the bytes the text is announced to reach, or 0.
  explicit GrowingIndex(std::size_t expected = 0);
  GrowingIndex(GrowingIndex &&) noexcept;
  GrowingIndex &operator=(GrowingIndex &&) noexcept;
  ~GrowingIndex();

  // Indexes every row the bytes so far settle. `text` is the whole text so far: earlier calls
  // saw a prefix of it, and its bytes move only with the block that holds them.
  void grow(std::string_view text);
  // What `extend_row_starts` makes of `rows` (the rows of an earlier prefix, or none) for
  // `text`, a prefix of the text grown so far, but with the rows this index has settled
  // copied rather than read again from the text. Safe on another thread while it grows.
  void extend_rows(std::vector<std::uint32_t> &rows, std::string_view text) const;
  // The index of the whole text.
  BodyIndex finish(std::string_view text) &&;

private:
  struct State;
  std::unique_ptr<State> state_;
};

bool is_image_media_type(const std::vector<HeaderPair> &headers);

} // namespace selvor
