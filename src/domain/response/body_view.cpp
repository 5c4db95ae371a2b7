#include "domain/response/body_view.h"

#include "domain/response/json_pretty.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "platform/process_memory.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <thread>

namespace selvor {

namespace {

std::atomic<std::uint64_t> version_counter{0};

std::uint64_t next_version() { return ++version_counter; }

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string_view without_boms(std::string_view text) {
  while (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  return text;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

namespace {

// Calls `row(start, end)` for each row of `text` from `offset` (a character boundary) on: a
// line, or a piece of at most `max_row_bytes` of a longer one, cut before a character; `end`
// leaves out the line break. Stops after the line whose break ends just before `limit`.
template <typename Row>
void for_each_row(std::string_view text, std::size_t offset, std::size_t limit, Row &&row) {
  std::size_t line_start = offset;
  while (true) {
    const std::size_t nl = text.find('\n', line_start);
    const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
    std::size_t piece = line_start;
    while (line_end - piece > max_row_bytes) {
      std::size_t cut = piece + max_row_bytes;
      while (cut > piece && is_continuation(text[cut]))
        --cut;
      if (cut == piece)
        break; // no boundary inside: the row runs to the line end
      row(piece, cut);
      piece = cut;
    }
    row(piece, line_end);
    if (nl == std::string_view::npos || nl + 1 >= limit)
      break;
    line_start = nl + 1;
  }
}

} // namespace

void row_starts_from(std::vector<std::uint32_t> &rows, std::string_view text, std::size_t offset) {
  for_each_row(text, offset, text.size() + 1, [&](std::size_t start, std::size_t) {
    rows.push_back(static_cast<std::uint32_t>(start));
  });
}

void extend_row_starts(std::vector<std::uint32_t> &rows, std::string_view text) {
  if (!rows.empty()) {
    const std::uint32_t last = rows.back();
    rows.pop_back();
    if (last > text.size()) {
      rows.clear();
      row_starts_from(rows, text, 0);
    } else {
      row_starts_from(rows, text, last);
    }
  } else {
    row_starts_from(rows, text, 0);
  }
  if (rows.empty())
    rows.push_back(0);
}

namespace {

// The first and last characters of a row once White_Space is trimmed, or none for a blank row;
// `indent` counts its leading white space. Rows of plain ASCII at both ends need no decoding.
struct RowEnds {
  std::size_t indent = 0;
  char front = 0;
  char back = 0;
};

bool is_plain_ascii(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 && !is_space(c);
}

std::optional<RowEnds> row_ends(std::string_view row) {
  RowEnds ends;
  while (ends.indent < row.size() && is_space(row[ends.indent]))
    ++ends.indent;
  if (ends.indent < row.size() && is_plain_ascii(row[ends.indent]) && is_plain_ascii(row.back())) {
    ends.front = row[ends.indent];
    ends.back = row.back();
    return ends;
  }
  const std::string_view trimmed = trim_unicode(row);
  if (trimmed.empty())
    return std::nullopt;
  ends.front = trimmed.front();
  ends.back = trimmed.back();
  return ends;
}

} // namespace

namespace {

constexpr auto unclosed = std::numeric_limits<std::uint32_t>::max();

// Large lists are filled faster from huge pages: most of the time of a first write to fresh
// memory goes to its page faults.
template <typename T> void prefer_huge_pages(std::vector<T> &list) {
  const std::size_t bytes = list.capacity() * sizeof(T);
  if (bytes >= (std::size_t{4} << 20))
    platform::prefer_huge_pages(list.data(), bytes);
}

struct OpenFold {
  std::size_t fold;
  std::size_t indent;
};

// The index of one run of whole lines, its rows numbered from its own first. What it cannot
// settle alone is kept for the runs before it: rows met while none of its own folds was open
// (an item or a close of a fold opened earlier), and the folds still open at its end.
struct RunIndex {
  // The run's place in the rows of the whole text, counted beforehand.
  std::uint32_t *rows = nullptr;
  std::uint32_t row_count = 0;
  std::vector<BodyFold> folds;
  struct Outer {
    std::uint32_t row;
    std::size_t indent;
    bool close;
  };
  std::vector<Outer> outer;
  std::vector<OpenFold> open;
};

void index_run(std::string_view text, std::size_t from, std::size_t limit, RunIndex &run) {
  // A fold takes its place when it opens, so the list comes out in the order of its first rows.
  auto &stack = run.open;
  auto &folds = run.folds;
  for_each_row(text, from, limit, [&](std::size_t start, std::size_t end) {
    const std::uint32_t r = run.row_count++;
    run.rows[r] = static_cast<std::uint32_t>(start);
    const auto ends = row_ends(text.substr(start, end - start));
    if (!ends)
      return;
    if (ends->front == '}' || ends->front == ']') {
      if (stack.empty()) {
        run.outer.push_back({r, 0, true});
      } else {
        folds[stack.back().fold].end_row = r;
        stack.pop_back();
      }
      return;
    }
    if (stack.empty())
      run.outer.push_back({r, ends->indent, false});
    else if (ends->indent == stack.back().indent + 2)
      ++folds[stack.back().fold].item_count;
    if (ends->back == '{' || ends->back == '[') {
      stack.push_back({folds.size(), ends->indent});
      folds.push_back({r, unclosed, 0, ends->back});
    }
  });
}

// Where each run of a text of `parts` runs starts: at line starts, the first at 0.
std::vector<std::size_t> run_starts(std::string_view text, std::size_t parts) {
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t nl = text.find('\n', std::max(starts.back(), text.size() / parts * k));
    if (nl == std::string_view::npos || nl + 1 >= text.size())
      break;
    starts.push_back(nl + 1);
  }
  return starts;
}

} // namespace

BodyIndex index_body_text(std::string_view text) {
  // Large texts are indexed in runs of lines on a few threads, then the runs are joined in
  // order; the result is the same as one pass.
  constexpr std::size_t bytes_per_run = std::size_t{8} << 20;
  const std::size_t parts = std::min<std::size_t>(
      {std::max(1u, std::thread::hardware_concurrency()), 8, text.size() / bytes_per_run + 1});
  const std::vector<std::size_t> starts = run_starts(text, parts);
  std::vector<RunIndex> runs(starts.size());
  const auto limit_of = [&](std::size_t k) {
    return k + 1 < starts.size() ? starts[k + 1] : text.size() + 1;
  };
  // Runs on the workers and on this thread, the last one here.
  const auto in_runs = [&](auto &&work) {
    std::vector<std::jthread> pool;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
      pool.emplace_back([&, k] { work(k); });
    work(starts.size() - 1);
  };
  // The rows are counted first, so that each run writes its own into the one list.
  std::vector<std::size_t> counts(starts.size());
  in_runs([&](std::size_t k) {
    for_each_row(text, starts[k], limit_of(k), [&](std::size_t, std::size_t) { ++counts[k]; });
  });
  BodyIndex index;
  std::size_t total = 0;
  for (const std::size_t n : counts)
    total += n;
  index.row_starts.reserve(total);
  prefer_huge_pages(index.row_starts);
  index.row_starts.resize(total);
  // Most texts have a fold every sixty-four bytes or fewer: the lists grow without moving, and
  // room never used is never touched. The first run's list becomes the result, so it has room
  // for all. All are made here, not on the workers, whose memory would stay with them.
  for (std::size_t k = 0, first = 0; k < starts.size(); first += counts[k++]) {
    runs[k].rows = index.row_starts.data() + first;
    const std::size_t bytes = k == 0 ? text.size() : std::min(limit_of(k), text.size()) - starts[k];
    runs[k].folds.reserve(bytes / 64 + 1);
    prefer_huge_pages(runs[k].folds);
  }
  in_runs([&](std::size_t k) { index_run(text, starts[k], limit_of(k), runs[k]); });
  index.folds = std::move(runs[0].folds);
  std::vector<OpenFold> stack = std::move(runs[0].open);
  auto first_row = runs[0].row_count;
  for (std::size_t k = 1; k < runs.size(); first_row += runs[k++].row_count) {
    auto &run = runs[k];
    const std::size_t first_fold = index.folds.size();
    for (const auto &outer : run.outer) {
      if (stack.empty())
        continue;
      auto &fold = index.folds[stack.back().fold];
      if (outer.close) {
        fold.end_row = first_row + outer.row;
        stack.pop_back();
      } else if (outer.indent == stack.back().indent + 2) {
        ++fold.item_count;
      }
    }
    for (BodyFold fold : run.folds) {
      fold.start_row += first_row;
      if (fold.end_row != unclosed)
        fold.end_row += first_row;
      index.folds.push_back(fold);
    }
    run.folds = {};
    for (const auto &open : run.open)
      stack.push_back({first_fold + open.fold, open.indent});
  }
  if (!stack.empty())
    std::erase_if(index.folds, [&](const BodyFold &fold) { return fold.end_row == unclosed; });
  return index;
}

void format_response_body(ResponseBodyView &view) {
  view.display.reset();
  if (view.body.empty()) {
    view.display = std::make_shared<const std::string>("(empty body)");
  } else if (view.body.size() <= max_formatted_body_bytes) {
    const std::string_view text = without_boms(view.body);
    auto pretty = pretty_print_json(text);
    std::string shown = pretty ? std::move(*pretty) : std::string(text);
    if (shown != view.body)
      view.display = std::make_shared<const std::string>(std::move(shown));
  }
  auto index = index_body_text(view.display_text());
  view.row_starts = std::move(index.row_starts);
  view.folds = std::move(index.folds);
  view.version = next_version();
}

void set_response_body(ResponseBodyView &view, SharedBody body, BodyIndex index) {
  view.body = std::move(body);
  view.display.reset();
  view.row_starts = std::move(index.row_starts);
  view.folds = std::move(index.folds);
  view.version = next_version();
}

void clear_response_body(ResponseBodyView &view) { view = ResponseBodyView{}; }

void take_received_bytes(ResponseBodyView &view, std::string bytes, bool image) {
  if (!url::is_valid_utf8(bytes)) {
    view.body = url::utf8_lossy(bytes);
    view.raw = std::move(bytes);
  } else if (image) {
    view.body = std::move(bytes);
    view.raw = view.body; // the same block: the picture's bytes are its text
  } else {
    view.body = std::move(bytes);
    view.raw.reset();
  }
}

bool is_image_media_type(const std::vector<HeaderPair> &headers) {
  for (const auto &header : headers) {
    if (!iequals_ascii(header.name, "content-type"))
      continue;
    std::string_view value = header.value;
    while (!value.empty() && is_space(value.front()))
      value.remove_prefix(1);
    return starts_with_iequals_ascii(value, "image/");
  }
  return false;
}

} // namespace selvor
