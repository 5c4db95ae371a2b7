#include "domain/response/body_view.h"

#include "domain/response/json_pretty.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"

#include <algorithm>
#include <atomic>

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

void row_starts_from(std::vector<std::uint32_t> &rows, std::string_view text, std::size_t offset) {
  std::size_t line_start = offset;
  while (true) {
    const std::size_t nl = text.find('\n', line_start);
    const std::size_t line_end = nl == std::string_view::npos ? text.size() : nl;
    std::size_t piece = line_start;
    rows.push_back(static_cast<std::uint32_t>(piece));
    while (line_end - piece > max_row_bytes) {
      std::size_t cut = piece + max_row_bytes;
      while (cut > piece && is_continuation(text[cut]))
        --cut;
      if (cut == piece)
        break; // no boundary inside: the row runs to the line end
      piece = cut;
      rows.push_back(static_cast<std::uint32_t>(piece));
    }
    if (nl == std::string_view::npos)
      break;
    line_start = nl + 1;
  }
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

BodyIndex index_body_text(std::string_view text) {
  BodyIndex index;
  row_starts_from(index.row_starts, text, 0);
  struct Open {
    std::uint32_t row;
    std::size_t indent;
    std::uint32_t items;
    char opening;
  };
  std::vector<Open> stack;
  const auto &rows = index.row_starts;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::size_t end = r + 1 < rows.size() ? rows[r + 1] : text.size();
    std::string_view row = text.substr(rows[r], end - rows[r]);
    if (r + 1 < rows.size() && row.ends_with('\n'))
      row.remove_suffix(1);
    std::size_t indent = 0;
    while (indent < row.size() && is_space(row[indent]))
      ++indent;
    const std::string_view trimmed = trim_unicode(row);
    if (trimmed.empty())
      continue;
    if (trimmed.front() == '}' || trimmed.front() == ']') {
      if (!stack.empty()) {
        const Open open = stack.back();
        stack.pop_back();
        index.folds.push_back({open.row, static_cast<std::uint32_t>(r), open.items, open.opening});
      }
      continue;
    }
    if (!stack.empty() && indent == stack.back().indent + 2)
      ++stack.back().items;
    if (trimmed.back() == '{' || trimmed.back() == '[') {
      stack.push_back({static_cast<std::uint32_t>(r), indent, 0, trimmed.back()});
    }
  }
  std::stable_sort(index.folds.begin(), index.folds.end(),
                   [](const BodyFold &a, const BodyFold &b) { return a.start_row < b.start_row; });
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
