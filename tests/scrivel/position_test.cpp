/*
 * Pins down how a script position moves, where it stops, and how positions and spans turn into
 * text. Each table row or local position stands alone.
 */
#include "scrivel/ast/position.h"

#include <gtest/gtest.h>

namespace scrivel {
namespace {

TEST(Position, AdvanceAndNewLineStopAtTheirMaximum) {
  Position p{1, 65535};
  position_advance(p);
  EXPECT_EQ(p, (Position{1, 65535}));
  // A new line at the top line number keeps the line at 65535 but still resets the position from 7
  // to 0.
  Position q{65535, 7};
  position_new_line(q);
  EXPECT_EQ(q, (Position{65535, 0}));
  Position r{2, 3};
  position_rewind(r);
  EXPECT_EQ(r, (Position{2, 2}));
}

TEST(Position, Texts) {
  struct Case {
    Position pos;
    const char *display;
    const char *debug;
  };
  const Case cases[] = {
      {{3, 0}, "line 3, position 0", "3"},
      {{12, 5}, "line 12, position 5", "12:5"},
      {{0, 0}, "none", "none"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fmt_position(c.pos), c.display);
    EXPECT_EQ(fmt_debug_position(c.pos), c.debug);
  }
}

TEST(Position, SpanTexts) {
  struct Case {
    Span span;
    const char *text;
  };
  const Case cases[] = {
      {{{2, 4}, {2, 10}}, "2:4-10"}, {{{2, 4}, {5, 0}}, "2:4-5"}, {{{3, 1}, {4, 2}}, "3:1-4:2"},
      {{{}, {4, 2}}, "..4:2"},       {{{3, 1}, {}}, "3:1"},       {{{}, {}}, "none"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fmt_span(c.span), c.text);
}

TEST(PositionDeathTest, NonePositionCannotMove) {
  Position p;
  EXPECT_DEATH(position_advance(p), "cannot advance Position::NONE");
  Position q{1, 0};
  EXPECT_DEATH(position_rewind(q), "cannot rewind at position 0");
}

} // namespace
} // namespace scrivel
