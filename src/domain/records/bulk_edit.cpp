#include "domain/records/bulk_edit.h"

#include "domain/text/ascii.h"

namespace selvor {

std::string bulk_line(const KeyValue &row) {
  std::string line = row.enabled ? "" : "//";
  line += row.key + ": " + row.value;
  std::string_view description = trim_ascii(row.description);
  if (!description.empty())
    line += " // " + std::string(description);
  return line;
}

std::string rows_to_bulk_text(const std::vector<KeyValue> &rows) {
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i)
      out += '\n';
    out += bulk_line(rows[i]);
  }
  return out;
}

std::optional<KeyValue> parse_bulk_line(std::string_view line) {
  if (trim_ascii(line).empty())
    return std::nullopt;
  // Only the leading white space goes first: "X: 1 // " is a row with an empty note, which a
  // line trimmed at both ends would read as the value "1 //".
  std::string_view rest = line.substr(line.find_first_not_of(ascii_space));
  KeyValue row;
  if (rest.starts_with("//")) {
    row.enabled = false;
    rest.remove_prefix(2);
  }
  if (auto at = rest.find(" // "); at != std::string_view::npos) {
    row.description = std::string(trim_ascii(rest.substr(at + 4)));
    rest = rest.substr(0, at);
  }
  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    row.key = std::string(trim_ascii(rest.substr(0, colon)));
    row.value = std::string(trim_ascii(rest.substr(colon + 1)));
  } else {
    row.key = std::string(trim_ascii(rest));
  }
  return row;
}

std::vector<KeyValue> bulk_text_to_rows(std::string_view text,
                                        const std::vector<KeyValue> &previous) {
  std::vector<std::string> previous_lines;
  previous_lines.reserve(previous.size());
  for (const auto &row : previous)
    previous_lines.push_back(bulk_line(row));
  std::vector<bool> used(previous.size(), false);
  std::vector<KeyValue> rows;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    bool kept = false;
    for (size_t i = 0; i < previous.size() && !kept; ++i)
      if (!used[i] && previous_lines[i] == line) {
        used[i] = true;
        rows.push_back(previous[i]);
        kept = true;
      }
    if (!kept)
      if (auto row = parse_bulk_line(line))
        rows.push_back(std::move(*row));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return rows;
}

} // namespace selvor
