#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// Deeper texts are not formatted: their indentation alone would be quadratic in size.
inline constexpr int max_json_depth = 128;

// A strict JSON text written back with a two-space indent, keys in document order and
// numbers exactly as written; none when the text is not JSON.
std::optional<std::string> pretty_print_json(std::string_view text);
// The same text, cut into up to `pieces` parts formatted on as many threads (large texts take
// this road); one piece is the one-thread road.
std::optional<std::string> pretty_print_json_in_pieces(std::string_view text, std::size_t pieces);

// Gets each line of the formatted text in order: where its first token is in the text (or
// white space before it), its depth and its text without the line break; false stops.
using PrettyJsonLineSink = bool (*)(void *context, std::size_t source, int depth,
                                    std::string_view line);
// Formats as `pretty_print_json` does, keeping no more than a line of the result; false when
// the text is not JSON or the sink stopped.
bool for_each_pretty_json_line(std::string_view text, PrettyJsonLineSink sink, void *context);
// A place a large text is cut to be formatted in parts on several threads: just after a comma
// between two values, inside the containers `open` names ('{' or '[', outermost first).
struct JsonCut {
  std::size_t at = 0;
  int depth = 0;
  char open[max_json_depth];
};
// Up to `parts - 1` cuts at about equal shares of the text, in order; none when it has no place
// to cut. They are read from quotes, escapes and brackets alone: each part's formatting checks
// the cut it ends at.
std::vector<JsonCut> cut_json_text(std::string_view text, std::size_t parts);
// Formats part `part` of a cut text (from the cut before it to the cut after it) as
// `for_each_pretty_json_line` reaches it: the line a cut falls in goes whole to the part after
// it. True when the part is JSON and ends at its cut as the whole text's formatting would: when
// every part is, their lines in order are the whole text's.
bool for_each_pretty_json_line_of_part(std::string_view text, const std::vector<JsonCut> &cuts,
                                       std::size_t part, PrettyJsonLineSink sink, void *context);
// Appends one line of the formatted text, as the sink got it: from `source` at `depth`, of
// `length` bytes. The text is one that formats.
void append_pretty_json_line(std::string &out, std::string_view text, std::size_t source, int depth,
                             std::size_t length);

} // namespace selvor
