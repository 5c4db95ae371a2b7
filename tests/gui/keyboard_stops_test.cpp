// The controls the keyboard reaches: their order, the layer a dialog makes, the ring drawn on
// the one the keyboard is on, and a press of it.
#include "test_view.h"

#include "gui/element/list.h"
#include "gui/element/text.h"
#include "gui/window/keyboard_stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gui;

namespace {

Div control(const char *id, AccessRole role, int &presses) {
  return div()
      .id(id)
      .accessible({.role = role})
      .w(60)
      .h(20)
      .child(text(id))
      .on_click([&presses](const MouseUpEvent &, Window &) { ++presses; });
}

// A row of controls, one disabled, one scrolled out of its list, one drawn fully transparent
// (shown only under the pointer), a frame between that is none, tree rows, and a dialog with
// two buttons when `dialog`.
AnyElement page(int &presses, const bool &dialog) {
  auto root = div().id("root").size_full().flex_col();
  root.child(control("send", AccessRole::push_button, presses))
      .child(div().id("off").accessible({.role = AccessRole::push_button, .disabled = true}).h(20))
      .child(div().id("frame").p(4).child(control("box", AccessRole::check_box, presses)))
      .child(div().id("list").h(0).overflow_hidden().child(
          control("clipped", AccessRole::push_button, presses)))
      .child(
          div().id("faded").opacity(0).child(control("hidden", AccessRole::push_button, presses)))
      .child(div()
                 .id("tree")
                 .accessible({.role = AccessRole::tree})
                 .child(control("row-a", AccessRole::tree_item, presses))
                 .child(control("run", AccessRole::push_button, presses))
                 .child(control("row-b", AccessRole::tree_item, presses)));
  if (dialog)
    root.child(div()
                   .id("dialog")
                   .accessible({.role = AccessRole::dialog})
                   .child(text("Close?"))
                   .child(control("cancel", AccessRole::push_button, presses))
                   .child(control("ok", AccessRole::push_button, presses)));
  return root;
}

struct KeyboardStops : ::testing::Test {
  TestApp t;
  int presses = 0;
  bool dialog = false;
  Entity<TestView> view = make_view(t, [this](Window &) { return page(presses, dialog); });
  TestWindow w = t.open(view, {400, 300});

  std::string name_of(std::optional<std::size_t> stop) {
    if (!stop)
      return "none";
    const auto &s = w.window().keyboard_stops()[*stop];
    for (const auto &r : w.window().elements())
      if (r.hitbox == s.hitbox)
        return r.id;
    return "?";
  }
  // The names Tab (or Shift+Tab) walks through from outside, `steps` of them.
  std::vector<std::string> walk(bool backwards, int steps) {
    std::vector<std::string> seen;
    std::optional<std::size_t> at;
    for (int i = 0; i < steps; ++i) {
      at = next_keyboard_stop(w.window().keyboard_stops(), at, backwards);
      seen.push_back(name_of(at));
    }
    return seen;
  }
  // The quads drawn in the ring's colour.
  std::vector<Bounds> rings() {
    std::vector<Bounds> out;
    for (const auto *q : w.window().scene().all<QuadPrimitive>())
      if (q->border_widths.top > 0 && q->border_color == w.window().focus_ring_color())
        out.push_back(q->bounds);
    return out;
  }
};

TEST_F(KeyboardStops, TabWalksControlsInReadingOrderAndADialogKeepsItInside) {
  struct Case {
    bool dialog;
    bool backwards;
    std::vector<std::string> walked;
  };
  const Case cases[] = {
      // Disabled, clipped and transparent controls are passed over; the walk wraps round. The
      // tree is one stop, on its first row (none is selected); a control among its rows is a
      // stop of its own.
      {false, false, {"send", "box", "row-a", "run", "send"}},
      {false, true, {"row-a", "box", "send", "row-a"}},
      // What lies behind an open dialog is out of reach.
      {true, false, {"cancel", "ok", "cancel"}},
      {true, true, {"ok", "cancel", "ok"}},
  };
  for (const Case &c : cases) {
    dialog = c.dialog;
    w.window().refresh();
    w.draw();
    EXPECT_EQ(walk(c.backwards, static_cast<int>(c.walked.size())), c.walked)
        << c.dialog << c.backwards;
  }
  // A stop behind the dialog starts the walk as from outside it.
  const auto &stops = w.window().keyboard_stops();
  EXPECT_EQ(name_of(next_keyboard_stop(stops, 0, false)), "cancel");
}

TEST_F(KeyboardStops, TreeRowsStepToTheirNeighboursPastOtherControls) {
  const auto &stops = w.window().keyboard_stops();
  auto index = [&](const std::string &name) {
    for (std::size_t i = 0; i < stops.size(); ++i)
      if (name_of(i) == name)
        return i;
    return stops.size();
  };
  struct Case {
    std::string from;
    bool up;
    std::string to;
  };
  const Case cases[] = {
      {"row-a", false, "row-b"}, {"row-b", true, "row-a"},
      {"row-a", true, "none"},  // no wrap at the top
      {"row-b", false, "none"}, // nor at the bottom
      {"send", false, "none"},  // not a tree row
  };
  for (const Case &c : cases)
    EXPECT_EQ(name_of(next_tree_row(stops, index(c.from), c.up)), c.to) << c.from << c.up;
}

TEST_F(KeyboardStops, TheRingIsDrawnOnTheStopUntilThePointerPresses) {
  EXPECT_TRUE(rings().empty());
  w.window().set_keyboard_stop(1); // the check box
  w.draw();
  ASSERT_EQ(rings().size(), 1u);
  EXPECT_EQ(rings()[0], *w.find("box"));
  EXPECT_EQ(name_of(w.window().keyboard_stop()), "box");

  // A press of the stop is a click on it, and keeps the ring.
  ASSERT_TRUE(w.window().press_keyboard_stop(*w.window().keyboard_stop()));
  EXPECT_EQ(presses, 1);
  w.draw();
  EXPECT_EQ(rings().size(), 1u);

  // The pointer takes over: the ring goes.
  const Bounds send = *w.find("send");
  w.mouse_down(send.origin + Point{2, 2});
  w.mouse_up(send.origin + Point{2, 2});
  w.draw();
  EXPECT_TRUE(rings().empty());
  EXPECT_EQ(w.window().keyboard_stop(), std::nullopt);
}

// Closing a dialog the keyboard went into gives the ring back to the control it left.
TEST_F(KeyboardStops, ClosingADialogGivesTheRingBackToTheControlItLeft) {
  const auto index = [&](const std::string &name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < w.window().keyboard_stops().size(); ++i)
      if (name_of(i) == name)
        return i;
    return std::nullopt;
  };
  w.window().set_keyboard_stop(index("box"));
  dialog = true;
  w.window().refresh();
  w.draw();
  w.window().set_keyboard_stop(index("ok"));
  w.draw();
  EXPECT_EQ(name_of(w.window().keyboard_stop()), "ok");
  dialog = false;
  w.window().refresh();
  w.draw();
  w.draw();
  EXPECT_EQ(name_of(w.window().keyboard_stop()), "box");
}

// A control the ring moves to, half cut off by the strip it scrolls in, is scrolled into view
// once; the strip then scrolls as it is told.
TEST(KeyboardRing, AControlHalfCutOffIsScrolledIntoViewWhenTheRingReachesIt) {
  TestApp t;
  int presses = 0;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    auto strip = div().id("strip").w(150).h(20).flex_row().overflow_x_scroll();
    for (const char *id : {"one", "two", "three"})
      strip.child(control(id, AccessRole::page_tab, presses).flex_none());
    return div().id("root").size_full().child(std::move(strip));
  });
  TestWindow w = t.open(view, {400, 300});
  const Bounds strip = *w.find("strip");
  const auto inside = [&](const char *id) {
    const Bounds b = *w.find(id);
    return b.origin.x >= strip.origin.x - 0.5f &&
           b.origin.x + b.size.width <= strip.origin.x + strip.size.width + 0.5f;
  };
  ASSERT_FALSE(inside("three"));
  w.window().set_keyboard_stop(2);
  w.draw();
  w.draw();
  EXPECT_TRUE(inside("three"));
  EXPECT_FALSE(inside("one"));
  // Once: scrolled back by hand, the strip stays where it is put while the ring stays.
  w.scroll(strip.origin + Point{10, 10}, {40, 0});
  w.draw();
  w.draw();
  EXPECT_TRUE(inside("one"));
}

} // namespace

namespace {

// A tab list is one stop: Tab enters it on its selected tab and leaves it whole, a control
// among its tabs (a close button) keeping a stop of its own.
TEST(KeyboardStopGroups, ATabListIsOneStopOnItsSelectedTab) {
  TestApp t;
  int presses = 0;
  auto tab = [&](const char *id, bool selected) {
    return div()
        .id(id)
        .accessible({.role = AccessRole::page_tab, .selected = selected})
        .w(40)
        .h(20)
        .child(text(id))
        .on_click([&presses](const MouseUpEvent &, Window &) { ++presses; });
  };
  auto view = make_view(t, [&](Window &) {
    return div()
        .id("root")
        .size_full()
        .flex_col()
        .child(control("before", AccessRole::push_button, presses))
        .child(div()
                   .id("tabs")
                   .accessible({.role = AccessRole::page_tab_list})
                   .flex_row()
                   .child(tab("t1", false))
                   .child(tab("t2", true))
                   .child(control("close", AccessRole::push_button, presses))
                   .child(tab("t3", false)))
        .child(control("after", AccessRole::push_button, presses));
  });
  TestWindow w = t.open(view, {400, 300});
  const auto &stops = w.window().keyboard_stops();
  auto name_of = [&](std::optional<std::size_t> stop) -> std::string {
    if (!stop)
      return "none";
    for (const auto &r : w.window().elements())
      if (r.hitbox == stops[*stop].hitbox)
        return r.id;
    return "?";
  };
  for (const bool backwards : {false, true}) {
    std::vector<std::string> seen;
    std::optional<std::size_t> at;
    for (int i = 0; i < 5; ++i)
      seen.push_back(name_of(at = next_keyboard_stop(stops, at, backwards)));
    EXPECT_EQ(seen, backwards
                        ? (std::vector<std::string>{"after", "t2", "before", "after", "t2"})
                        : (std::vector<std::string>{"before", "t2", "close", "after", "before"}))
        << backwards;
  }
}

} // namespace

namespace {

// A list that builds only the rows in view keeps one more at each end, out of view: the
// keyboard steps onto it and the list scrolls it in, row by row, while a reader hears each
// row's place among all of them. A control cut away by a clip that does not scroll is no stop.
TEST(KeyboardRing, RowsOutOfAListsViewAreReachedAndScrolledIn) {
  TestApp t;
  int presses = 0;
  ListState rows(20);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .id("root")
        .size_full()
        .flex_col()
        .child(div()
                   .id("tree")
                   .accessible({.role = AccessRole::tree, .name = "Rows"})
                   .h(100)
                   .flex_col()
                   .child(list("rows", rows,
                               [&](std::size_t i, Window &) -> AnyElement {
                                 return control(("row-" + std::to_string(i)).c_str(),
                                                AccessRole::tree_item, presses)
                                     .h(20);
                               })
                              .h(100)))
        .child(div().id("shut").h(0).overflow_hidden().child(
            control("folded", AccessRole::push_button, presses)));
  });
  TestWindow w = t.open(view, {400, 300});
  w.platform_window().reader = true;
  w.window().draw();
  const auto stop_of = [&](const std::string &id) -> std::optional<std::size_t> {
    const auto &stops = w.window().keyboard_stops();
    for (const auto &r : w.window().elements())
      if (r.id == id)
        for (std::size_t i = 0; i < stops.size(); ++i)
          if (stops[i].hitbox == r.hitbox)
            return i;
    return std::nullopt;
  };
  const auto in_view = [&](const std::string &id) {
    const auto b = w.find(id);
    return b && b->origin.y >= -0.5f && b->origin.y + b->size.height <= 100.5f;
  };
  // Rows 0 to 4 fill the view; row 5 waits below it, a stop out of sight.
  ASSERT_TRUE(stop_of("row-5"));
  EXPECT_FALSE(in_view("row-5"));
  EXPECT_FALSE(w.find("row-6"));
  EXPECT_FALSE(stop_of("folded"));

  ASSERT_NE(w.platform_window().last_tree, nullptr);
  const AccessTree &tree = *w.platform_window().last_tree;
  const AccessNode *list_node = nullptr, *below = nullptr, *folded = nullptr;
  for (const AccessNode &n : tree.nodes) {
    if (n.about.name == "Rows")
      list_node = &n;
    if (n.about.name == "row-5")
      below = &n;
    if (n.about.name == "folded")
      folded = &n;
  }
  ASSERT_TRUE(list_node && below && folded);
  EXPECT_EQ(list_node->about.row_count, 20u);
  EXPECT_EQ(below->about.cell, (std::pair<std::uint32_t, std::uint32_t>{5, 0}));
  EXPECT_TRUE(!below->shown && below->scrolled_out);
  EXPECT_TRUE(!folded->shown && !folded->scrolled_out);

  // The ring on it scrolls it in, and the next row waits below in its turn.
  w.window().set_keyboard_stop(stop_of("row-5"));
  w.draw();
  w.draw();
  EXPECT_TRUE(in_view("row-5"));
  EXPECT_FALSE(in_view("row-0"));
  ASSERT_TRUE(stop_of("row-6"));
  w.window().set_keyboard_stop(stop_of("row-6"));
  w.draw();
  w.draw();
  EXPECT_TRUE(in_view("row-6"));
}

} // namespace
