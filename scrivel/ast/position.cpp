/*
 * Moves script positions during scanning and formats positions and spans as text. Moving a
 * position that is none is an internal error, whereas the formatters accept none and print it.
 */
#include "scrivel/ast/position.h"

#include "scrivel/support/internal_error.h"

#include <fmt/format.h>

namespace scrivel {

void position_none_error() { internal_error("cannot advance Position::NONE"); }

void position_new_line(Position &pos) {
  if (pos.is_none())
    internal_error("cannot advance Position::NONE");
  if (pos.line < UINT16_MAX)
    ++pos.line;
  // Column 0 lies before the first character, so the next advance gives column 1. The reset also
  // happens when the line is held at 65535.
  pos.column = 0;
}

void position_rewind(Position &pos) {
  if (pos.is_none())
    internal_error("cannot rewind Position::NONE");
  if (pos.column == 0)
    internal_error("cannot rewind at position 0");
  // Steps back within one line only; the length of the line before is not known here.
  --pos.column;
}

std::string fmt_position(Position pos) {
  if (pos.is_none())
    return "none";
  return fmt::format("line {}, position {}", pos.line, pos.column);
}

std::string fmt_debug_position(Position pos) {
  if (pos.is_none())
    return "none";
  if (pos.column == 0)
    return fmt::format("{}", pos.line);
  return fmt::format("{}:{}", pos.line, pos.column);
}

std::string fmt_span(Span span) {
  if (span.start.is_none() && span.end.is_none())
    return "none";
  if (span.start.is_none())
    return ".." + fmt_debug_position(span.end);
  if (span.end.is_none())
    return fmt_debug_position(span.start);
  // The line is printed once when both ends share it, so 3:1 to 3:9 becomes "3:1-9".
  if (span.start.line == span.end.line)
    return fmt::format("{}:{}-{}", span.start.line, span.start.column, span.end.column);
  return fmt_debug_position(span.start) + "-" + fmt_debug_position(span.end);
}

} // namespace scrivel
