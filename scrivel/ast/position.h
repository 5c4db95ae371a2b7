#pragma once

#include <cstdint>
#include <string>

namespace scrivel {

// Line and column of a script; 0/0 is no position at all.
struct Position {
  std::uint16_t line = 0;
  // 0 means before the first character of the line.
  std::uint16_t column = 0;

  static constexpr Position none() { return {}; }
  // Where a token stream starts.
  static constexpr Position start() { return {1, 0}; }

  constexpr bool is_none() const { return line == 0 && column == 0; }
  friend constexpr bool operator==(Position, Position) = default;
};

struct Span {
  Position start;
  Position end;
  friend constexpr bool operator==(const Span &, const Span &) = default;
};

[[noreturn]] void position_none_error();

// Both stop at 65535 rather than wrap.
inline void position_advance(Position &pos) {
  if (pos.is_none())
    position_none_error();
  if (pos.column < UINT16_MAX)
    ++pos.column;
}
void position_new_line(Position &pos);
void position_rewind(Position &pos);

// "line 3, position 7", or "none".
std::string fmt_position(Position pos);
// "3:7", "3" for column 0, or "none".
std::string fmt_debug_position(Position pos);
// "3:1-9", "3:1-4:2", "..4:2", "3:1" or "none".
std::string fmt_span(Span span);

} // namespace scrivel
