#include "test_view.h"

#include "gui/element/animation.h"
#include "gui/element/child_view.h"
#include "gui/element/list.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace gui;
using namespace std::chrono_literals;

namespace {

AnyElement row(size_t i, float h) {
  return div().id(ElementId("row", i)).h(h).child(text("row " + std::to_string(i)));
}

TEST(UniformList, BuildsOnlyTheRowsInViewAndScrolls) {
  TestApp t;
  ScrollHandle scroll;
  std::vector<std::pair<size_t, size_t>> asked;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().flex_col().child(uniform_list("rows", 100000,
                                                           [&](size_t a, size_t b, Window &) {
                                                             asked.push_back({a, b});
                                                             std::vector<AnyElement> out;
                                                             for (size_t i = a; i < b; ++i)
                                                               out.push_back(row(i, 20));
                                                             return out;
                                                           })
                                                  .track_scroll(scroll)
                                                  .grow());
  });
  auto w = t.open(view, {200, 100});
  // The first call measures row 0; then rows 0..5 fill 100 px.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), (std::pair<size_t, size_t>{0, 5}));
  EXPECT_EQ(scroll.max_offset().height, 20 * 100000.f - 100);
  EXPECT_EQ(w.find("row-3")->top(), 60);
  EXPECT_FALSE(w.find("row-5"));

  scroll.scroll_to_item(50000);
  t.app().notify(view.id());
  w.draw();
  EXPECT_EQ(w.find("row-50000")->bottom(), 100);
  w.scroll({100, 50}, {0, -30});
  EXPECT_EQ(w.find("row-50002")->top(), 90); // row 50000 now ends at 70
  EXPECT_EQ(w.text_of("row-50002"), "row 50002");
}

// Ten million rows of 23 px are 230 million px, where a float offset steps by 16 px.
TEST(UniformList, KeepsRowsExactTenMillionRowsDown) {
  TestApp t;
  ScrollHandle scroll;
  constexpr size_t count = 10'000'000;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().flex_col().child(uniform_list("rows", count,
                                                           [&](size_t a, size_t b, Window &) {
                                                             std::vector<AnyElement> out;
                                                             for (size_t i = a; i < b; ++i)
                                                               out.push_back(row(i, 23));
                                                             return out;
                                                           })
                                                  .item_height(23)
                                                  .track_scroll(scroll)
                                                  .grow());
  });
  auto w = t.open(view, {200, 230});
  scroll.scroll_to_item_centered(9'999'990);
  t.app().notify(view.id());
  w.draw();
  // Centred: 103.5 px above the row.
  EXPECT_EQ(w.find("row-9999990")->top(), 103.5f);
  EXPECT_EQ(scroll.list_item_at(103.5f), 9'999'990u);
  EXPECT_EQ(scroll.list_item_at(103.f), 9'999'989u);
  // One pixel of wheel moves every row by one pixel.
  w.scroll({100, 50}, {0, -1});
  EXPECT_EQ(w.find("row-9999990")->top(), 102.5f);
  EXPECT_EQ(scroll.list_item_at(102.5f), 9'999'990u);
  // A row already in view does not move; the end stops at the last row.
  scroll.scroll_to_item_centered(9'999'991);
  t.app().notify(view.id());
  w.draw();
  EXPECT_EQ(w.find("row-9999990")->top(), 102.5f);
  w.scroll({100, 50}, {0, -1000});
  EXPECT_EQ(w.find("row-9999999")->bottom(), 230);
  EXPECT_EQ(scroll.list_item_at(229.f), 9'999'999u);
  EXPECT_EQ(scroll.list_item_at(1e6f), 9'999'999u);
  // Back to the top: a plain scroll_to_item brings row 0 to the top edge.
  scroll.scroll_to_item(0);
  t.app().notify(view.id());
  w.draw();
  EXPECT_EQ(w.find("row-0")->top(), 0);
  EXPECT_EQ(scroll.list_position(), ScrollHandle::ListPosition{});
}

TEST(ListState, SpliceKeepsMeasuredHeightsAndTheScrollPosition) {
  ListState s(10);
  for (size_t i = 0; i < 10; ++i)
    s.set_height(i, 10 + static_cast<float>(i));
  s.scroll_to(7, 3);
  s.splice(2, 4, 5); // two rows replaced by five
  EXPECT_EQ(s.item_count(), 13u);
  EXPECT_TRUE(s.measured(1));
  EXPECT_FALSE(s.measured(2));
  EXPECT_FALSE(s.measured(6));
  EXPECT_EQ(s.height_of(7), 14); // old row 4
  EXPECT_EQ(s.top_item(), 10u);  // still old row 7
  EXPECT_EQ(s.top_offset(), 3);
  // A splice over the top row moves the top to the splice's start.
  s.splice(9, 12, 1);
  EXPECT_EQ(s.top_item(), 9u);
  EXPECT_EQ(s.top_offset(), 0);
}

TEST(List, MeasuresRowsOfDifferentHeightsAndScrollsByPixels) {
  TestApp t;
  ListState state(50);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().flex_col().child(list("items", state, [](size_t i, Window &) {
                                                return row(i, i % 2 ? 30.f : 10.f);
                                              }).grow());
  });
  auto w = t.open(view, {200, 100});
  EXPECT_EQ(w.find("row-1")->top(), 10);
  EXPECT_EQ(w.find("row-2")->top(), 40);
  w.scroll({100, 50}, {0, -45});
  EXPECT_EQ(state.top_item(), 2u);
  EXPECT_EQ(state.top_offset(), 5);
  EXPECT_EQ(w.find("row-3")->top(), 5);
}

// Rows added between frames and scrolled to: their height is only estimated until they are
// built, and the clamp at the end must follow the heights measured on the way.
TEST(List, ScrolledPastRowsItHasNotMeasuredEndsAtItsLastRow) {
  TestApp t;
  ListState state(1);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().flex_col().child(
        list("items", state, [](size_t i, Window &) { return row(i, i ? 160.f : 130.f); }).grow());
  });
  auto w = t.open(view, {200, 380});
  state.splice(1, 1, 3);
  state.scroll_to(3);
  t.app().notify(view.id());
  w.draw();
  ASSERT_TRUE(w.find("row-3"));
  EXPECT_EQ(w.find("row-3")->top(), 380 - 160);
  EXPECT_EQ(state.scroll_top(), 130 + 3 * 160 - 380);
}

TEST(Animation, ProgressFollowsTheClockAndRestartsAfterAFrameWithoutIt) {
  TestApp t;
  bool shown = true;
  std::vector<float> opacities;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    if (!shown)
      return div();
    return div().child(with_animation(div().size(10), "reveal", Animation{160ms, ease_out_quint},
                                      [&](AnimatedStyle &s, float p, size_t) {
                                        s.opacity = p;
                                        opacities.push_back(p);
                                      }));
  });
  auto w = t.open(view, {100, 100});
  EXPECT_EQ(opacities.front(), 0);
  opacities.clear();
  t.advance_clock(80ms);
  ASSERT_FALSE(opacities.empty());
  EXPECT_NEAR(opacities.back(), 1 - std::pow(0.5f, 5.f), 1e-4);
  EXPECT_EQ(w.window().scene().all<PushOpacity>().size(), 1u);
  t.advance_clock(200ms);
  EXPECT_EQ(opacities.back(), 1);
  // Finished: no more frames are asked for.
  uint64_t frames = w.window().frame_count();
  t.advance_clock(1s);
  EXPECT_EQ(w.window().frame_count(), frames);
  shown = false;
  t.app().notify(view.id());
  w.draw();
  shown = true;
  opacities.clear();
  t.app().notify(view.id());
  w.draw();
  EXPECT_EQ(opacities.front(), 0);
}

// A running animation draws once an instant (again would draw the same picture) and its next
// frame waits for the clock; a change of state mid-animation still draws at once.
TEST(Animation, DrawsOnceAnInstantWhileAChangeStillDrawsAtOnce) {
  TestApp t;
  auto label = t.app().create<int>(1);
  std::vector<float> seen;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .child(div().id("label").child(text(std::to_string(label.read()))))
        .child(with_animation(div().size(10), "reveal", Animation{160ms},
                              [&](AnimatedStyle &, float p, size_t) { seen.push_back(p); }));
  });
  auto w = t.open(view, {100, 100});
  const uint64_t opened = w.window().frame_count();
  EXPECT_TRUE(w.window().frame_requested()) << "the animation asks for its next frame";
  t.run_until_parked();
  EXPECT_EQ(w.window().frame_count(), opened);
  (void)label.update([](int &v, Context<int> &cx) {
    v = 2;
    cx.notify();
  });
  t.run_until_parked();
  EXPECT_EQ(w.window().frame_count(), opened + 1);
  EXPECT_EQ(w.text_of("label"), "2");
  t.advance_clock(80ms);
  EXPECT_EQ(w.window().frame_count(), opened + 2);
  EXPECT_EQ(seen.back(), 0.5f);
}

TEST(Animation, SequencePlaysOnceThenRepeatsItsLastPart) {
  TestApp t;
  std::vector<std::pair<size_t, float>> seen;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return with_animations(div().size(10), "pulse",
                           {Animation{450ms}, Animation{900ms}.repeating()},
                           [&](AnimatedStyle &, float p, size_t part) {
                             seen.push_back({part, p});
                           });
  });
  t.open(view, {50, 50});
  t.advance_clock(225ms);
  EXPECT_EQ(seen.back(), (std::pair<size_t, float>{0, 0.5f}));
  t.advance_clock(450ms);
  EXPECT_EQ(seen.back().first, 1u);
  EXPECT_NEAR(seen.back().second, 0.25f, 1e-4);
  t.advance_clock(900ms);
  EXPECT_EQ(seen.back().first, 1u);
  EXPECT_NEAR(seen.back().second, 0.25f, 1e-4);
}

// An animation that says so asks for no frame once the instants left would draw what is drawn:
// an opacity that is full, a maximum width past its content's. One that does not say so, or
// whose maximum width still holds its content back, asks until its end.
TEST(Animation, EndsItsFramesWhenTheRestWouldDrawNothingNew) {
  struct Case {
    const char *name;
    bool ends_when_still;
    float max_width_at_end; // px at the end; the content is 40 px wide
    bool asks_after_200ms;
  };
  const Case cases[] = {
      {"opacity full, max width past the content", true, 240, false},
      {"the same, not told it may end", false, 240, true},
      {"max width still growing into the content", true, 60, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    auto view = make_view(t, [&](Window &) -> AnyElement {
      Animation a{450ms};
      if (c.ends_when_still)
        a = a.ending_when_still();
      return div().flex_row().child(with_animation(div().id("content").w(40).h(10).flex_none(),
                                                   "pop", a,
                                                   [&](AnimatedStyle &s, float p, size_t) {
                                                     s.opacity = std::min(3 * p, 1.f);
                                                     s.max_width = p * c.max_width_at_end;
                                                   }));
    });
    auto w = t.open(view, {300, 100});
    t.advance_clock(100ms);
    EXPECT_TRUE(w.window().frame_requested()) << "still fading in";
    t.advance_clock(100ms);
    EXPECT_EQ(w.window().frame_requested(), c.asks_after_200ms);
    t.advance_clock(400ms);
    EXPECT_FALSE(w.window().frame_requested());
  }
}

TEST(Tooltip, ShowsOnlyAfterThePointerRests) {
  TestApp t;
  int built = 0;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().child(div().id("button").size(30).tooltip([&](Window &) -> AnyElement {
      ++built;
      return div().id("tip").p(4).child(text("Send"));
    }));
  });
  auto w = t.open(view, {300, 200});
  ASSERT_TRUE(w.hover("button"));
  t.advance_clock(499ms);
  EXPECT_FALSE(w.find("tip"));
  t.advance_clock(1ms);
  auto tip = w.find("tip");
  ASSERT_TRUE(tip) << tip.error().message;
  EXPECT_GT(built, 0);
  EXPECT_EQ(w.text_of("tip"), "Send");
  w.mouse_move({250, 150});
  EXPECT_FALSE(w.find("tip"));
}

TEST(Tooltip, AHoverableTipStaysWhereItOpenedAndTakesPresses) {
  TestApp t;
  int presses = 0, row_presses = 0;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    auto tip = [&](Window &) -> AnyElement {
      return div().id("tip").occlude().p(8).w(120).child(div().id("copy").w(60).h(20).on_mouse_down(
          MouseButton::left, [&](auto &, Window &) { ++presses; }));
    };
    return div()
        .size_full()
        .flex_col()
        .child(div().id("row").w_full().h(30).hoverable_tooltip(tip).on_mouse_down(
            MouseButton::left, [&](auto &, Window &) { ++row_presses; }))
        .child(div().id("plain").size(30).tooltip(tip));
  });
  auto w = t.open(view, {400, 300});
  w.mouse_move({20, 10});
  t.advance_clock(500ms);
  auto opened = w.find("tip");
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->origin, (Point{30, 26}));

  // On the way there and on it, the tip keeps its place; a press inside reaches its button only.
  for (Point p : {Point{25, 20}, Point{28, 32}, Point{60, 40}}) {
    w.mouse_move(p);
    auto now = w.find("tip");
    ASSERT_TRUE(now) << "at " << p.x << "," << p.y;
    EXPECT_EQ(now->origin, opened->origin);
  }
  auto copy = w.find("copy");
  ASSERT_TRUE(copy);
  w.mouse_down(copy->center());
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(row_presses, 0);
  EXPECT_TRUE(w.find("tip"));

  w.mouse_move({350, 250});
  EXPECT_FALSE(w.find("tip"));

  // A plain tooltip still follows the pointer and goes when it leaves its element; it opens
  // clear of its small element rather than over it.
  w.mouse_move({10, 40});
  t.advance_clock(500ms);
  auto plain = w.find("tip");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->origin, (Point{20, 64}));
  w.mouse_move({45, 55});
  EXPECT_FALSE(w.find("tip"));
}

TEST(Overlay, DeferredChildDrawsAboveLaterSiblingsAndTakesThePointer) {
  TestApp t;
  std::vector<std::string> log;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .size_full()
        .flex_col()
        .child(div().relative().h(20).child(
            deferred(div()
                         .id("popup")
                         .absolute()
                         .top(layout::Length::percent(100))
                         .left(0)
                         .w(100)
                         .h(50)
                         .bg(rgb(0xff0000))
                         .on_mouse_down(MouseButton::left,
                                        [&](auto &, Window &) { log.push_back("popup"); }))))
        .child(div()
                   .id("after")
                   .h(100)
                   .bg(rgb(0x0000ff))
                   .on_mouse_down(MouseButton::left,
                                  [&](auto &, Window &) { log.push_back("after"); }));
  });
  auto w = t.open(view, {200, 200});
  EXPECT_EQ(*w.find("popup"), (Bounds{{0, 20}, {100, 50}}));
  w.mouse_down({50, 40});
  w.mouse_down({150, 40});
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "after"}));
  auto quads = w.window().scene().all<QuadPrimitive>();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads.back()->background.color, rgb(0xff0000)); // painted last
}

TEST(Overlay, AnchoredMenuShiftsToStayInsideTheWindow) {
  TestApp t;
  Point at{180, 20};
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().child(anchored(at, div().id("menu").w(60).h(40)));
  });
  auto w = t.open(view, {200, 100});
  EXPECT_EQ(*w.find("menu"), (Bounds{{140, 20}, {60, 40}}));
  at = {10, 90};
  t.app().notify(view.id());
  EXPECT_EQ(*w.find("menu"), (Bounds{{10, 60}, {60, 40}}));
}

TEST(Overlay, AnchoredHereOpensUpwardFromItsPlaceAndKeepsItsMarginInsideTheWindow) {
  struct Case {
    const char *name;
    Point host;
    Size window;
    Bounds card;
  };
  // The card is 100 x 60; its bottom-left corner goes 4 px above the host's top-left one.
  const Case cases[] = {
      {"room above", {50, 150}, {300, 200}, {{50, 86}, {100, 60}}},
      {"at the left edge", {2, 150}, {300, 200}, {{8, 86}, {100, 60}}},
      {"at the right edge", {250, 150}, {300, 200}, {{192, 86}, {100, 60}}},
      {"no room above", {50, 30}, {300, 200}, {{50, 8}, {100, 60}}},
      // The layout fits the card's height to the window; its corner stays at the margin.
      {"a window too small", {10, 40}, {90, 50}, {{8, 8}, {100, 50}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestApp t;
    auto view = make_view(t, [&](Window &) -> AnyElement {
      return div().size_full().child(
          div().absolute().left(c.host.x).top(c.host.y).w(40).h(20).child(
              anchored_here({0, -4}, AnchorCorner::bottom_left, 8, div().id("card").w(100).h(60))));
    });
    auto w = t.open(view, c.window);
    EXPECT_EQ(*w.find("card"), c.card);
  }
}

// Where a 100 x 60 card lands in a 300 x 200 window when anchored by `corner` to the point
// `anchor_y` below the top-right corner of a 40 x 20 host, 8 px from every window edge.
Bounds card_anchored_to_host_right(Point host_top_right, float anchor_y, AnchorCorner corner) {
  TestApp t;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().size_full().child(
        div()
            .absolute()
            .left(host_top_right.x - 40)
            .top(host_top_right.y)
            .w(40)
            .h(20)
            .child(div().absolute().top(anchor_y).right(0).size(0).child(
                anchored_here({0, 0}, corner, 8, div().id("card").w(100).h(60)))));
  });
  auto w = t.open(view, {300, 200});
  return *w.find("card");
}

TEST(Overlay, AnchoredHereByItsTopRightCornerOpensLeftwardInsideTheWindow) {
  struct Case {
    const char *name;
    float host_right;
    Bounds card;
  };
  // The card hangs from the host's bottom-right corner.
  const Case cases[] = {
      {"room to the left", 250, {{150, 50}, {100, 60}}},
      {"near the left edge", 60, {{8, 50}, {100, 60}}},
      {"past the right edge", 400, {{192, 50}, {100, 60}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(card_anchored_to_host_right({c.host_right, 30}, 20, AnchorCorner::top_right), c.card)
        << c.name;
}

TEST(Overlay, AnchoredHereByItsBottomRightCornerOpensUpAndLeftInsideTheWindow) {
  struct Case {
    const char *name;
    Point host_top_right;
    Bounds card;
  };
  // The card stands on a point 4 px above the host's top-right corner.
  const Case cases[] = {
      {"room above and to the left", {250, 150}, {{150, 86}, {100, 60}}},
      {"near the left edge", {60, 150}, {{8, 86}, {100, 60}}},
      {"no room above", {250, 30}, {{150, 8}, {100, 60}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(card_anchored_to_host_right(c.host_top_right, -4, AnchorCorner::bottom_right), c.card)
        << c.name;
}

struct Label {
  std::string text = "one";
  AnyElement render(Window &, Context<Label> &) { return div().id("label").child(gui::text(text)); }
};

TEST(ChildView, EmbeddedViewRedrawsWhenItNotifies) {
  TestApp t;
  auto label = t.app().create<Label>();
  auto view =
      make_view(t, [&](Window &) -> AnyElement { return div().p(5).child(child_view(label)); });
  auto w = t.open(view, {200, 100});
  EXPECT_EQ(w.text_of("label"), "one");
  (void)label.update([](Label &l, Context<Label> &cx) {
    l.text = "two";
    cx.notify();
  });
  t.run_until_parked();
  EXPECT_EQ(w.text_of("label"), "two");
}

TEST(Text, WrapsAtWordsAndTruncatesWithAnEllipsis) {
  TestApp t;
  auto slot = std::make_shared<std::shared_ptr<const TextLayout>>();
  auto truncated = std::make_shared<std::shared_ptr<const TextLayout>>();
  auto cut_start = std::make_shared<std::shared_ptr<const TextLayout>>();
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .flex_col()
        .w(120)
        .font_family("DejaVu Sans")
        .text_size(14)
        .line_height(LineHeight::px(20))
        .child(div().id("wrapped").child(text("alpha beta gamma delta epsilon").layout_slot(slot)))
        .child(div().id("cut").whitespace_nowrap().text_ellipsis().overflow_hidden().child(
            text("a long label that cannot fit in the box").layout_slot(truncated)))
        .child(div().whitespace_nowrap().text_ellipsis_start().overflow_hidden().child(
            text("/anything/alpha/and/then/epsilon").layout_slot(cut_start)));
  });
  auto w = t.open(view, {300, 200});
  ASSERT_TRUE(*slot);
  auto &layout = **slot;
  ASSERT_GT(layout.rows().size(), 1u);
  auto starts = layout.wrap_boundaries();
  EXPECT_EQ(starts.front(), 0u);
  for (size_t s : starts)
    EXPECT_TRUE(s == 0 || layout.text()[s - 1] == ' ') << s; // rows start after a space
  EXPECT_EQ(w.find("wrapped")->size.height, 20.f * static_cast<float>(layout.rows().size()));
  // Index and position agree: the caret before "beta" sits at its x, and the closest index
  // to that x is that index again.
  Point p = layout.position_for_index(6);
  EXPECT_GT(p.x, 0);
  EXPECT_EQ(layout.index_for_point(p), 6u);
  EXPECT_EQ(layout.index_for_x(0, p.x + 1), 6u);
  ASSERT_TRUE(*truncated);
  EXPECT_TRUE((*truncated)->text().ends_with("…"));
  EXPECT_LE((*truncated)->width(), 120.5f);
  EXPECT_EQ(w.find("cut")->size.height, 20);
  // Cut at the start, the text keeps its end and fills the width as closely.
  ASSERT_TRUE(*cut_start);
  const std::string kept = (*cut_start)->text();
  EXPECT_TRUE(kept.starts_with("…") && kept.ends_with("/epsilon")) << kept;
  EXPECT_LE((*cut_start)->width(), 120.5f);
  EXPECT_GT((*cut_start)->width(), 100.f) << kept;
}

} // namespace

namespace {

// Line numbers: right-aligned, not wrapping, in a box wider than the text.
TEST(Text, RightAlignedTextEndsAtTheBoxEdge) {
  TestApp t;
  auto slot = std::make_shared<std::shared_ptr<const TextLayout>>();
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().flex_col().child(div()
                                      .id("gutter")
                                      .w(80)
                                      .text_right()
                                      .whitespace_nowrap()
                                      .font_family("DejaVu Sans")
                                      .child(text("42").layout_slot(slot)));
  });
  auto w = t.open(view, {200, 100});
  EXPECT_EQ(w.find("gutter")->size.width, 80);
  ASSERT_TRUE(*slot);
  auto &l = **slot;
  float start = l.position_for_index(0).x, end = l.position_for_index(2).x;
  EXPECT_NEAR(end, 80, 1);
  EXPECT_NEAR(end - start, l.width(), 1);
}

} // namespace

namespace {

// A match inside a coloured string keeps the string's colour and adds its background; the
// selection over part of it adds its own on top.
TEST(StyledText, OverlappingHighlightsLayerInTheirOrder) {
  TestApp t;
  const Hsla green = rgb(0x00ff00), yellow = rgb(0xffff00), blue = rgb(0x0000ff);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    HighlightStyle string_colour, match, selection;
    string_colour.color = green;
    match.background = yellow;
    selection.background = blue;
    // "a": "é alpha" with é two bytes: the string spans [5, 15), the match [9, 14), the
    // selection [12, 15).
    return div().child(styled_text("\"a\": \"\xc3\xa9 alpha\"",
                                   {{5, 15, string_colour}, {9, 14, match}, {12, 15, selection}}));
  });
  auto w = t.open(view, {400, 100});
  auto texts = w.window().scene().all<TextPrimitive>();
  ASSERT_EQ(texts.size(), 1u);
  struct Piece {
    size_t len;
    Hsla color;
    std::optional<Hsla> background;
  };
  const Hsla base = texts[0]->layout->runs().front().color;
  const std::vector<Piece> want = {
      {5, base, std::nullopt}, {4, green, std::nullopt}, {3, green, yellow},
      {2, green, blue},        {1, green, blue},
  };
  const auto &runs = texts[0]->layout->runs();
  ASSERT_EQ(runs.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(runs[i].len, want[i].len) << i;
    EXPECT_EQ(runs[i].color, want[i].color) << i;
    EXPECT_EQ(runs[i].background, want[i].background) << i;
  }
}

} // namespace

namespace {

// A branch in the middle of a chain: the step runs only on its condition, the chain goes on
// after it either way, and an element held in an optional is handed over, not copied.
TEST(Builder, WhenAndWhenSomeRunTheirStepOnlyOnTheirCondition) {
  struct Case {
    bool wide;
    std::optional<float> height;
    bool badge;
    float width, expect_height;
  };
  const Case cases[] = {
      {false, std::nullopt, false, 40, 10},
      {true, std::nullopt, false, 90, 10},
      {false, 30.f, true, 40, 30},
      {true, 25.f, true, 90, 25},
  };
  for (const Case &k : cases) {
    TestApp t;
    auto view = make_view(t, [&](Window &) -> AnyElement {
      std::optional<AnyElement> badge;
      if (k.badge)
        badge = div().id("badge").size(4);
      return div().flex_col().items_start().child(
          div()
              .id("box")
              .w(40)
              .h(10)
              .when(k.wide, [](Div &d) { d.w(90); })
              .when_some(k.height, [](Div &d, float h) { d.h(h); })
              .when_some(std::move(badge), [](Div &d, AnyElement e) { d.child(std::move(e)); })
              .child(div().id("tail").size(2)));
    });
    auto w = t.open(view, {200, 100});
    SCOPED_TRACE(testing::Message() << "wide " << k.wide << " badge " << k.badge);
    ASSERT_TRUE(w.find("box"));
    EXPECT_EQ(w.find("box")->size.width, k.width);
    EXPECT_EQ(w.find("box")->size.height, k.expect_height);
    EXPECT_EQ(w.find("badge").has_value(), k.badge);
    EXPECT_TRUE(w.find("tail")); // the chain continues past a step that did not run
  }
}

// A sideways row that snaps rests with an item's left edge at its own: brought to its last
// item, or turned by the wheel either way, it shows no sliver of an item at its left.
TEST(ScrollSnap, ARowRestsOnAnItemsLeftEdge) {
  TestApp t;
  ScrollHandle scroll;
  scroll.set_snap_x(true);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    auto strip = div().flex_row();
    for (size_t i = 0; i < 10; ++i)
      strip.child(div().id(ElementId("item", i)).w(100).h(20).flex_none());
    return div().size_full().flex_row().child(
        div().id("row").w(250).h(20).overflow_x_scroll().track_scroll(scroll).child(
            std::move(strip)));
  });
  auto w = t.open(view, {400, 100});
  struct Case {
    const char *what;
    float wheel; // 0: bring the last item in
    const char *first;
  };
  const Case cases[] = {
      {"the last item brought in hides the cut one", 0, "item-8"},
      {"a short turn back shows the cut one whole", 30, "item-7"},
      {"a short turn forward hides it again", -30, "item-8"},
      {"a long turn back rests on the next edge back", 250, "item-5"},
  };
  for (const Case &c : cases) {
    if (c.wheel == 0) {
      scroll.scroll_to_item(9);
      t.app().notify(view.id());
    } else {
      w.scroll({100, 10}, {0, c.wheel});
    }
    w.draw();
    EXPECT_EQ(w.find(c.first)->left(), 0) << c.what;
  }
  // Brought in, the last item is whole even where the end stops short of the content's.
  scroll.scroll_to_item(9);
  t.app().notify(view.id());
  w.draw();
  EXPECT_EQ(w.find("item-9")->left(), 100);
  EXPECT_EQ(w.find("item-9")->right(), 200);
}

} // namespace
