#include "test_view.h"

#include "gui/element/list.h"
#include "gui/element/text.h"
#include "gui/keymap/context_predicate.h"
#include "gui/keymap/key_binding.h"
#include "gui/window/wheel_lines.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace gui;
using layout::Length;

namespace {

TEST(Window, TreeIsLaidOutAndFoundById) {
  TestApp t;
  auto view = make_view(t, [](Window &) -> AnyElement {
    return div()
        .id("root")
        .size_full()
        .flex_col()
        .p(10)
        .gap(5)
        .child(div().id("header").h(40))
        .child(div()
                   .id("body")
                   .grow()
                   .flex_row()
                   .child(div().id("side").w(100))
                   .child(div().id("main").grow()));
  });
  auto w = t.open(view, {400, 300});
  // Bounds are origin, then size. With padding 10 the content is 380 wide; the body starts at 10 +
  // 40 + 5 = 55 and gets the remaining 300 - 10 - 55 = 235. main takes 380 - 100 = 280 of the row.
  // side and main set no height, so their 235 shows that a row stretches its children. The last
  // case looks up a path of ids instead of a single id.
  struct Case {
    const char *id;
    Bounds want;
  } cases[] = {
      {"root", {{0, 0}, {400, 300}}},    {"header", {{10, 10}, {380, 40}}},
      {"body", {{10, 55}, {380, 235}}},  {"side", {{10, 55}, {100, 235}}},
      {"main", {{110, 55}, {280, 235}}}, {"root/body/main", {{110, 55}, {280, 235}}},
  };
  for (auto &c : cases) {
    auto b = w.find(c.id);
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_EQ(*b, c.want) << c.id;
  }
  // A misspelt id must fail with an error that offers the near match, and the wording is pinned
  // exactly.
  auto missing = w.find("mian");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "No element with id \"mian\"; similar: main");
  // No id equals "s", so this counts partial matches: side is the one id in the tree with that
  // letter.
  EXPECT_EQ(w.find_all("s").size(), 1u);
}

// What a frame drew is read back after it, in drawing order: each element's path of ids from
// the root (through rows and boxes without ids) and the texts drawn inside it.
TEST(Window, RecordsGiveEachElementItsPathAndTheTextsInside) {
  TestApp t;
  std::string title = "Title";
  // title is captured by reference, so a later rebuild of the view shows the changed string.
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .id("root")
        .size_full()
        .flex_col()
        .child(div().id("head").child(text(title)).child(div().child(text(" and more"))))
        .child(div().id(ElementId("row", 3)).child(div().child(div().id("cell").child(text("x")))))
        .child(list("items", ListState(2), [](size_t i, Window &) -> AnyElement {
                 return div().id("item").h(20).child(text("item " + std::to_string(i)));
               }).h(100));
  });
  auto w = t.open(view, {400, 300});
  using Seen = std::vector<std::pair<std::string, std::string>>;
  auto seen = [&] {
    Seen out;
    for (const auto &r : w.window().elements())
      out.emplace_back(r.id_path, r.text);
    return out;
  };
  // Texts are joined without a separator, which is why root reads "morexitem 0". ElementId("row",
  // 3) appears as row-3, and the two list rows share one path because both use the id "item".
  EXPECT_EQ(seen(), (Seen{{"root", "Title and morexitem 0item 1"},
                          {"root/head", "Title and more"},
                          {"root/row-3", "x"},
                          {"root/row-3/cell", "x"},
                          {"root/items", "item 0item 1"},
                          {"root/items/item", "item 0"},
                          {"root/items/item", "item 1"}}));
  ASSERT_TRUE(w.find("cell"));
  // Record 3 is the cell, counted from 0 in the order above; id holds just the last part of the
  // path.
  EXPECT_EQ(w.window().elements()[3].id, "cell");
  // The next frame's records replace the last one's.
  title = "Other";
  // Changing title does not redraw by itself: refresh marks the window as needing a rebuild and
  // draw produces the frame.
  w.window().refresh();
  w.draw();
  EXPECT_EQ(seen().front(),
            (std::pair<std::string, std::string>{"root", "Other and morexitem 0item 1"}));
  // Seven again; records added to those of the first frame would make fourteen.
  EXPECT_EQ(seen().size(), 7u);
}

// Press listeners on nested boxes: the deepest first in the bubble phase, capture before all.
TEST(Window, PressBubblesFromTheTargetAndStopsWhenTold) {
  TestApp t;
  std::vector<std::string> log;
  bool stop_at_inner = false;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    auto record = [&](const std::string &name, bool stop) {
      // name and stop are copied because the listener runs after record has returned, while log is
      // reached by reference. stop is therefore fixed at the moment the tree is built.
      return [&, name, stop](const MouseDownEvent &, Window &w) {
        log.push_back(name);
        if (stop)
          w.stop_propagation();
      };
    };
    return div()
        .id("outer")
        .size_full()
        .on_mouse_down(MouseButton::left, record("outer", false))
        .capture_mouse_down(record("capture", false))
        .child(div()
                   .id("middle")
                   .p(20)
                   .on_mouse_down(MouseButton::left, record("middle", false))
                   .child(div().id("inner").size(50).on_mouse_down(
                       MouseButton::left, record("inner", stop_at_inner))));
  });
  auto w = t.open(view, {300, 300});
  ASSERT_TRUE(w.click("inner"));
  EXPECT_EQ(log, (std::vector<std::string>{"capture", "inner", "middle", "outer"}));

  log.clear();
  stop_at_inner = true;
  // The old tree still holds a listener built with stop set to false, so the view must be rebuilt
  // for the new value to count.
  t.app().notify(view.id());
  ASSERT_TRUE(w.click("inner"));
  // The capture listener has already run when inner stops the event, so it stays in the log while
  // middle and outer drop out.
  EXPECT_EQ(log, (std::vector<std::string>{"capture", "inner"}));

  // A press outside the inner box never reaches it; a right press reaches no left listener.
  log.clear();
  auto middle = *w.find("middle");
  // Two pixels in from the corner falls in middle's padding of 20, outside inner.
  w.mouse_down({middle.left() + 2, middle.top() + 2});
  EXPECT_EQ(log, (std::vector<std::string>{"capture", "middle", "outer"}));
  log.clear();
  w.mouse_down((*w.find("inner")).center(), MouseButton::right);
  // capture_mouse_down is registered without a button, so it sees the right press too.
  EXPECT_EQ(log, (std::vector<std::string>{"capture"}));
}

TEST(Window, LaterElementOccludesTheOneBelow) {
  TestApp t;
  std::vector<std::string> log;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .size_full()
        .relative()
        .child(div().id("below").size(100).on_mouse_down(
            MouseButton::left, [&](auto &, Window &) { log.push_back("below"); }))
        .child( // Painted later).child(overlapping the right half; it has a listener).child(so it
                // takes the press.
            div().id("cover").absolute().left(50).top(0).size(100).on_mouse_down(
                MouseButton::left, [&](auto &, Window &) { log.push_back("cover"); }));
  });
  auto w = t.open(view, {300, 300});
  // below spans x 0 to 100 and cover 50 to 150. The press at 75 lies in both and must go to cover
  // alone; the one at 25 lies in below only.
  w.mouse_down({75, 50});
  w.mouse_down({25, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"cover", "below"}));
}

TEST(Window, ClickNeedsPressAndReleaseOnTheElement) {
  TestApp t;
  int clicks = 0;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .size_full()
        .child(div().id("button").size(50).on_click([&](auto &, Window &) { ++clicks; }))
        .child(div().id("elsewhere").size(50));
  });
  auto w = t.open(view, {300, 300});
  ASSERT_TRUE(w.click("button"));
  EXPECT_EQ(clicks, 1);
  // The press lands on the button but the release on its neighbour, so the count must stay at 1.
  w.mouse_down(w.find("button")->center());
  w.mouse_up(w.find("elsewhere")->center());
  EXPECT_EQ(clicks, 1);
}

TEST(Window, HoverAndGroupHoverStylesApplyAndClear) {
  TestApp t;
  Hsla plain = rgb(0x202020), lit = rgb(0x4060ff), row_lit = rgb(0x00ff00);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div()
        .size_full()
        .flex_col()
        .child(div().id("button").size(40).bg(plain).hover(
            [&](gui::Style &s) { s.background = Fill::solid(lit); }))
        .child(div().id("row").group("row").w(200).h(40).child(
            div().id("delete").size(20).bg(plain).group_hover(
                "row", [&](gui::Style &s) { s.background = Fill::solid(row_lit); })));
  });
  auto w = t.open(view, {300, 300});
  // Returns the fill of the last quad that contains the point, so a later quad wins over an
  // earlier one; 0 means that no quad was found there.
  auto fill_at = [&](Point p) -> uint32_t {
    uint32_t found = 0;
    for (auto *q : w.window().scene().all<QuadPrimitive>())
      if (q->bounds.contains(p))
        found = q->background.color.to_rgba();
    return found;
  };
  // The centres are read once and reused, since the hover styles here change the fill and not the
  // layout.
  Point button = w.find("button")->center(), del = w.find("delete")->center();
  EXPECT_EQ(fill_at(button), plain.to_rgba());
  ASSERT_TRUE(w.hover("button"));
  EXPECT_EQ(fill_at(button), lit.to_rgba());
  // Hovering the row (not the delete button itself) lights the button of its group.
  auto row = *w.find("row");
  // The row is 200 wide and the delete box fills its first 20, so x = 190 is in the row but off
  // the box. The move also leaves the button, whose own hover fill must clear.
  w.mouse_move({row.right() - 10, row.center().y});
  EXPECT_EQ(fill_at(button), plain.to_rgba());
  EXPECT_EQ(fill_at(del), row_lit.to_rgba());
  // This point lies right of and below both boxes, so the group is no longer hovered.
  w.mouse_move({290, 290});
  EXPECT_EQ(fill_at(del), plain.to_rgba());
}

// A view that changes nothing asks for no frame: pointer moves over elements without hover
// styles, timers that notify nobody, and notifications of entities no view read.
TEST(Window, IdleViewAsksForNoFrame) {
  TestApp t;
  // The view never reads this entity, whereas it reads shown while rendering; that read is what
  // makes a later notify of shown redraw the view.
  auto unrelated = t.app().create<int>(0);
  auto shown = t.app().create<int>(1);
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().id("label").size_full().child(text(std::to_string(shown.read())));
  });
  auto w = t.open(view, {200, 100});
  // The count is taken after opening, so the first frame is not part of the comparison.
  uint64_t frames = w.window().frame_count();
  w.mouse_move({10, 10});
  w.mouse_move({50, 50});
  unrelated.notify();
  t.advance_clock(std::chrono::seconds(5));
  EXPECT_EQ(w.window().frame_count(), frames);
  (void)shown.update([](int &v, Context<int> &cx) {
    v = 2;
    cx.notify();
  });
  // Lets the queued work run so that the requested frame is drawn. Exactly one more is expected
  // for one notify.
  t.run_until_parked();
  EXPECT_EQ(w.window().frame_count(), frames + 1);
  EXPECT_EQ(w.text_of("label"), "2");
  // text_of reads the element; this checks the text that was really painted into the scene.
  EXPECT_EQ(w.window().scene().all<TextPrimitive>().at(0)->layout->text(), "2");
}

// Key bindings: "ctrl-s" dispatches the action bound in the deepest matching context, later
// bindings beat earlier ones, and no-op and unbind bindings are honoured.
const ActionType Save{"test::Save", nullptr};
const ActionType SaveAll{"test::SaveAll", nullptr};
const ActionType Format{"test::Format", nullptr};

// Builds a binding; a null context leaves the predicate empty, so the binding is not limited to
// one. Both results are dereferenced at once, so keys and context must be strings that parse.
// argument travels with the action: for Unbind it names the action whose binding is dropped.
KeyBinding bind(const char *keys, const ActionType &type, const char *context,
                std::string argument = {}) {
  std::optional<ContextPredicate> pred;
  if (context)
    pred = *ContextPredicate::parse(context);
  return *KeyBinding::create(keys, Action(type, std::move(argument)), pred);
}

TEST(Window, KeystrokeDispatchesTheBindingOfTheDeepestContext) {
  TestApp t;
  std::vector<std::string> log;
  auto editor_focus = FocusHandle::create();
  auto view = make_view(t, [&](Window &) -> AnyElement {
    auto note = [&](const std::string &who) {
      return
          [&, who](const Action &a, Window &) { log.push_back(who + ":" + std::string(a.name())); };
    };
    return div()
        .id("workspace")
        .key_context("Workspace")
        .size_full()
        .on_action(Save, note("workspace"))
        .on_action(SaveAll, note("workspace"))
        .on_action(Format, note("workspace"))
        .child(div()
                   .id("editor")
                   .key_context("Editor mode=full")
                   .track_focus(editor_focus)
                   .size(100)
                   .on_action(Format, note("editor"))
                   .on_action(Save, [&](const Action &, Window &w) {
                     // An action stops at the first listener that handles it unless that listener
                     // calls propagate. Passing it on here lets the workspace's Save listener run
                     // as well.
                     log.push_back("editor:pass");
                     w.propagate();
                   }));
  });
  auto w = t.open(view, {300, 300});
  // Contexts are matched along the path from the root to the focused element, so the editor must
  // hold the focus before any key is sent.
  editor_focus.focus(w.window());
  w.draw();

  struct Case {
    std::vector<KeyBinding> bindings;
    const char *keys;
    std::vector<std::string> want;
  };
  // The context of a binding decides which action wins, not who receives it: the action starts at
  // the focused editor and moves outward. So Format bound in Workspace still logs "editor", while
  // SaveAll, which the editor does not listen for, logs "workspace".
  std::vector<Case> cases;
  // Deeper context first, even though the Workspace binding was added later.
  cases.push_back({{bind("ctrl-s", Format, "Editor"), bind("ctrl-s", SaveAll, "Workspace")},
                   "ctrl-s",
                   {"editor:test::Format"}});
  // Same depth: the later binding wins.
  cases.push_back({{bind("ctrl-s", SaveAll, "Workspace"), bind("ctrl-s", Format, "Workspace")},
                   "ctrl-s",
                   {"editor:test::Format"}});
  // A listener that passes the action on lets the outer one act.
  cases.push_back({{bind("ctrl-s", Save, "Editor && mode == full")},
                   "ctrl-s",
                   {"editor:pass", "workspace:test::Save"}});
  // A no-op binding disables the earlier one; unbind removes the binding of that action.
  cases.push_back({{bind("ctrl-s", SaveAll, "Workspace"), bind("ctrl-s", NoAction, "Workspace")},
                   "ctrl-s",
                   {}});
  // Unbind takes out just the Format binding, so the earlier SaveAll shows through again. NoAction
  // in the case before leaves the key with nothing to run.
  cases.push_back({{bind("ctrl-s", SaveAll, "Workspace"), bind("ctrl-s", Format, "Workspace"),
                    bind("ctrl-s", Unbind, "Workspace", "test::Format")},
                   "ctrl-s",
                   {"workspace:test::SaveAll"}});
  // A predicate that holds nowhere on the path binds nothing.
  cases.push_back({{bind("ctrl-s", SaveAll, "Picker > Editor")}, "ctrl-s", {}});
  // Chords wait for their second keystroke.
  cases.push_back(
      {{bind("ctrl-k ctrl-s", SaveAll, nullptr)}, "ctrl-k ctrl-s", {"workspace:test::SaveAll"}});
  for (size_t i = 0; i < cases.size(); ++i) {
    log.clear();
    // The keymap is replaced as a whole, so no binding of one case can decide the next; the view
    // and its focus are kept throughout.
    t.app().replace_keymap(cases[i].bindings);
    ASSERT_TRUE(w.keystrokes(cases[i].keys));
    EXPECT_EQ(log, cases[i].want) << "case " << i;
  }
}

// Records what reaches the platform text-input interface.
struct RecordingInput final : InputHandler {
  // Not owned: the vector must outlive the handler, which the view's elements share.
  std::vector<std::string> *log;
  explicit RecordingInput(std::vector<std::string> *l) : log(l) {}
  // The queries give fixed, empty answers; what gets logged is commit, compose and end.
  std::optional<Utf16Selection> utf16_selection(bool) override { return Utf16Selection{}; }
  std::optional<Utf16Range> utf16_marked_range() override { return std::nullopt; }
  std::optional<std::string> text_in_utf16_range(Utf16Range, Utf16Range &) override { return ""; }
  void commit_text(std::optional<Utf16Range>, const std::string &t) override {
    log->push_back("commit:" + t);
  }
  void compose_text(std::optional<Utf16Range>, const std::string &t,
                    std::optional<Utf16Range> sel) override {
    // The start of the selection is added only when there is one: composing with {1, 1} logs a
    // trailing ":1".
    log->push_back("compose:" + t + (sel ? ":" + std::to_string(sel->start) : ""));
  }
  void end_composition() override { log->push_back("end"); }
  void paste_item(const ClipboardItem &) override {}
  std::optional<Bounds> utf16_range_bounds(Utf16Range) override { return std::nullopt; }
  std::optional<size_t> utf16_index_at_point(Point) override { return std::nullopt; }
  void select_utf16_range(Utf16Range) override {}
  std::optional<Bounds> input_bounds() override { return std::nullopt; }
  size_t utf16_length() override { return 0; }
  bool accepts_text() override { return true; }
};

// Paints its input handler while focused, as a text field does.
struct InputElement final : Element {
  FocusHandle focus;
  std::shared_ptr<InputHandler> handler;
  layout::NodeId node = 0;
  // Adds a childless node of 100 by 20 to the layout tree and returns its id, so the parent can
  // place it.
  layout::NodeId request_layout(Window &w) override {
    layout::Style s;
    s.width = Length::px(100);
    s.height = Length::px(20);
    return node = w.layout_tree().add(s);
  }
  void prepaint(Point, Window &) override {}
  // The handler is handed over again at every paint, so a frame must be drawn after the focus
  // moves before text can arrive.
  void paint(Window &w) override { w.handle_input(focus, handler); }
};

TEST(Window, TypedAndComposedTextReachTheFocusedInput) {
  TestApp t;
  std::vector<std::string> log;
  auto focus = FocusHandle::create();
  auto handler = std::make_shared<RecordingInput>(&log);
  bool key_listener_stops = false;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    // The element is moved into the tree and made anew on each build; the focus handle and the
    // handler live in the test and carry over between frames.
    InputElement input;
    input.focus = focus;
    input.handler = handler;
    return div()
        .size_full()
        .on_key_down([&](const KeyDownEvent &e, Window &w) {
          log.push_back("key:" + e.keystroke.key);
          if (key_listener_stops)
            w.stop_propagation();
        })
        .child(div().track_focus(focus).child(std::move(input)));
  });
  auto w = t.open(view, {300, 100});
  w.type_text("ignored"); // nothing focused: no handler
  EXPECT_TRUE(log.empty());
  focus.focus(w.window());
  w.draw();
  EXPECT_EQ(w.window().focused_input_owner(), focus.id());
  w.type_text("héllo");
  w.compose("か", Utf16Range{1, 1});
  w.end_composition();
  ASSERT_TRUE(w.keystrokes("a"));
  // The listener reads this flag through its reference when a key arrives, so it takes effect
  // without a rebuild.
  key_listener_stops = true;
  t.app().notify(0);
  ASSERT_TRUE(w.keystrokes("b ctrl-c"));
  // type_text commits directly with no key entry, while the keystroke "a" reaches the key listener
  // first and then commits. "b" has no commit because the listener stopped it. The last entry is
  // "key:c" since the logged key leaves out the modifier.
  EXPECT_EQ(log, (std::vector<std::string>{"commit:héllo", "compose:か:1", "end", "key:a",
                                           "commit:a", "key:b", "key:c"}));
}

// A text field as one is drawn: its own hitbox, and its handler while focused.
struct BoxedInputElement final : Element {
  FocusHandle focus;
  std::shared_ptr<InputHandler> handler;
  layout::NodeId node = 0;
  Bounds bounds;
  layout::NodeId request_layout(Window &w) override {
    layout::Style s;
    s.width = Length::px(100);
    s.height = Length::px(20);
    return node = w.layout_tree().add(s);
  }
  // The layout box is relative to the origin passed in, so the two are added to get the bounds for
  // the hitbox. node must already be set by request_layout.
  void prepaint(Point origin, Window &w) override {
    auto box = w.layout_tree().box(node);
    bounds = {{origin.x + box.x, origin.y + box.y}, {box.width, box.height}};
    (void)w.insert_hitbox(bounds);
  }
  void paint(Window &w) override { w.handle_input(focus, handler); }
};

// Logs commits only and reports the bounds it was given. They do not follow the layout, so the
// test passes the same 100 by 20 at the origin that the field is drawn with.
struct BoundedInput final : InputHandler {
  std::vector<std::string> *log;
  Bounds bounds;
  BoundedInput(std::vector<std::string> *l, Bounds b) : log(l), bounds(b) {}
  std::optional<Utf16Selection> utf16_selection(bool) override { return Utf16Selection{}; }
  std::optional<Utf16Range> utf16_marked_range() override { return std::nullopt; }
  std::optional<std::string> text_in_utf16_range(Utf16Range, Utf16Range &) override { return ""; }
  void commit_text(std::optional<Utf16Range>, const std::string &t) override {
    log->push_back("commit:" + t);
  }
  void compose_text(std::optional<Utf16Range>, const std::string &,
                    std::optional<Utf16Range>) override {}
  void end_composition() override {}
  void paste_item(const ClipboardItem &) override {}
  std::optional<Bounds> utf16_range_bounds(Utf16Range) override { return std::nullopt; }
  std::optional<size_t> utf16_index_at_point(Point) override { return std::nullopt; }
  void select_utf16_range(Utf16Range) override {}
  std::optional<Bounds> input_bounds() override { return bounds; }
  size_t utf16_length() override { return 0; }
  bool accepts_text() override { return true; }
};

TEST(Window, AKeyForAFocusOutOfSightGoesWhereTheOwnerMovesIt) {
  enum class Over { nothing, page, popup_over_part, not_drawn };
  // shown is the expected answer of focus_shown, and every later expectation follows from it.
  struct Case {
    const char *what;
    Over over;
    bool shown;
  };
  for (const Case c : {Case{"the field in sight", Over::nothing, true},
                       Case{"a page drawn later over all of it", Over::page, false},
                       Case{"a popup over a part of it", Over::popup_over_part, true},
                       Case{"the field not drawn", Over::not_drawn, false}}) {
    SCOPED_TRACE(c.what);
    // A new app for each case keeps focus, log and frames from carrying over.
    TestApp t;
    std::vector<std::string> log;
    auto root = FocusHandle::create(), field = FocusHandle::create();
    auto handler = std::make_shared<BoundedInput>(&log, Bounds{{0, 0}, {100, 20}});
    bool draw_field = true;
    auto view = make_view(t, [&](Window &) -> AnyElement {
      BoxedInputElement input;
      input.focus = field;
      input.handler = handler;
      auto top = div().track_focus(root).size_full().relative().on_key_down(
          [&](const KeyDownEvent &e, Window &) { log.push_back("root:" + e.keystroke.key); });
      if (draw_field)
        top.child(div().track_focus(field).child(std::move(input)));
      // The page comes after the field in the tree and so lies above it. Its press listener does
      // nothing when called; it makes the box count in hit testing.
      if (c.over == Over::page)
        top.child(div().absolute().left(0).top(0).size_full().on_mouse_down(
            MouseButton::left, [](auto &, Window &) {}));
      // This box spans 10 to 50 both ways, so it hides a patch 40 wide and 10 high of the field,
      // which still counts as shown.
      if (c.over == Over::popup_over_part)
        top.child(div().absolute().left(10).top(10).size(40).on_mouse_down(
            MouseButton::left, [](auto &, Window &) {}));
      return top;
    });
    auto w = t.open(view, {300, 200});
    int moved = 0;
    // Called when a key arrives while the focused element is out of sight. Moving the focus here
    // redirects that same key, not just the ones after it.
    w.window().on_key_to_unshown_focus([&](Window &win) {
      ++moved;
      root.focus(win);
    });
    field.focus(w.window());
    w.draw();
    // The field is drawn and focused first and then left out of the next frame, so the focus still
    // names an element that is no longer in the tree.
    if (c.over == Over::not_drawn) {
      draw_field = false;
      w.window().refresh();
      w.draw();
    }
    EXPECT_EQ(w.window().focus_shown(), c.shown);
    ASSERT_TRUE(w.keystrokes("z"));
    EXPECT_EQ(moved, c.shown ? 0 : 1);
    // In sight, the key bubbles through root's listener and then commits to the field. Out of
    // sight, root's listener still gets it but the handler must not.
    const std::vector<std::string> taken{"root:z", "commit:z"}, passed_by{"root:z"};
    EXPECT_EQ(log, c.shown ? taken : passed_by);
    EXPECT_EQ(w.window().focused(), c.shown ? field.id() : root.id());
  }
}

TEST(Window, FocusChangesReportThePaths) {
  TestApp t;
  auto outer = FocusHandle::create(), inner = FocusHandle::create();
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().track_focus(outer).size_full().child(div().track_focus(inner).size(10));
  });
  auto w = t.open(view, {100, 100});
  std::vector<FocusChange> changes;
  auto sub =
      w.window().on_focus_change([&](const FocusChange &c, Window &) { changes.push_back(c); });
  // A frame is drawn after each focus call, and one change is expected per step.
  inner.focus(w.window());
  w.draw();
  outer.focus(w.window());
  w.draw();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].previous, FocusPath{});
  // Paths run from the outermost focus handle to the focused one.
  EXPECT_EQ(changes[0].current, (FocusPath{outer.id(), inner.id()}));
  EXPECT_EQ(changes[1].current, FocusPath{outer.id()});
  // contains_focused also holds when the handle itself has the focus, not only for something
  // inside it.
  EXPECT_TRUE(outer.contains_focused(w.window()));
  EXPECT_FALSE(inner.is_focused(w.window()));
}

TEST(Window, ScrollWheelMovesTheInnermostScrollArea) {
  TestApp t;
  ScrollHandle outer_scroll, inner_scroll;
  auto view = make_view(t, [&](Window &) -> AnyElement {
    std::vector<AnyElement> rows;
    rows.reserve(10);
    for (int i = 0; i < 10; ++i)
      rows.push_back(div().id(ElementId("row", i)).h(30).flex_none());
    return div()
        .id("outer")
        .size_full()
        .flex_col()
        .overflow_y_scroll()
        .track_scroll(outer_scroll)
        .child(div()
                   .id("inner")
                   .h(100)
                   .flex_none()
                   .flex_col()
                   .overflow_y_scroll()
                   .track_scroll(inner_scroll)
                   .children(std::move(rows)))
        .child(div().h(400).flex_none());
  });
  auto w = t.open(view, {200, 200});
  // Ten rows of 30 make 300 in an area of 100, leaving 200 to scroll. The outer content is 100 +
  // 400 in 200, leaving 300. flex_none matters: boxes that shrank to fit would leave nothing to
  // scroll.
  EXPECT_EQ(inner_scroll.max_offset().height, 200);
  EXPECT_EQ(outer_scroll.max_offset().height, 300);
  w.scroll({50, 50}, {0, -50});
  EXPECT_EQ(inner_scroll.offset().y, -50);
  EXPECT_EQ(outer_scroll.offset().y, 0);
  // Offsets are negative when scrolled down, so row 2 moves from 60 to 60 - 50 = 10.
  EXPECT_EQ(w.find("row-2")->top(), 10);
  // At its end the inner area lets the wheel through to the outer one.
  w.scroll({50, 50}, {0, -500});
  // -50 - 500 is held at the limit of -200.
  EXPECT_EQ(inner_scroll.offset().y, -200);
  w.scroll({50, 50}, {0, -40});
  EXPECT_EQ(outer_scroll.offset().y, -40);
  // Row 1 starts at 30 and lies above the visible part, 200 to 300, so the offset becomes -30 and
  // puts it at the top. The offset is read after a new frame.
  inner_scroll.scroll_to_item(1);
  t.app().notify(view.id());
  w.draw();
  EXPECT_EQ(inner_scroll.offset().y, -30);
}

TEST(Window, RendersToPng) {
  TestApp t;
  auto view = make_view(t, [](Window &) -> AnyElement {
    return div()
        .size_full()
        .bg(rgb(0xffffff))
        .p(20)
        .child(div()
                   .size(60)
                   .bg(rgb(0xff0000))
                   .rounded(8)
                   .border(2)
                   .border_color(rgb(0x000000))
                   .shadow({{0, 4}, 8, 0, rgba(0x00000080)}));
  });
  auto w = t.open(view, {100, 100});
  support::TempDir dir;
  auto path = dir.path() / "render.png";
  ASSERT_TRUE(w.render_to_png(path.string()));
  std::ifstream f(path, std::ios::binary);
  // Zeroed so that a short read compares as a mismatch instead of using unset bytes.
  char sig[8] = {};
  f.read(sig, 8);
  // A PNG file starts with one non-text byte, followed by these three letters.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

} // namespace

namespace {

TEST(Window, CaptionAreasActOnPressAndCloseMayBeRefused) {
  TestApp t;
  auto view = make_view(t, [](Window &) -> AnyElement {
    return div().size_full().flex_col().child(
        div()
            .id("title-bar")
            .h(30)
            .flex_row()
            .window_control_area(WindowControlArea::drag)
            .child(div().grow())
            .child(div().id("minimize").size(30).window_control_area(WindowControlArea::minimize))
            .child(div().id("maximize").size(30).window_control_area(WindowControlArea::maximize))
            .child(div().id("close").size(30).window_control_area(WindowControlArea::close)));
  });
  auto w = t.open(view, {300, 200});
  int asked = 0;
  bool allow = false;
  // The answer is read from allow at each request, so the same callback first refuses and later
  // permits the close.
  w.window().on_should_close([&](Window &) {
    ++asked;
    return allow;
  });
  auto &pw = w.platform_window();
  // This lands on the growing spacer, which has no area of its own, so the drag area of the bar
  // around it applies.
  w.mouse_down({10, 10});
  EXPECT_EQ(pw.moves, 1);
  w.mouse_down(w.find("maximize")->center());
  EXPECT_TRUE(pw.maximized);
  EXPECT_EQ(w.window().tiling(), Tiling::all());
  w.mouse_down(w.find("minimize")->center());
  EXPECT_TRUE(pw.minimized);
  w.mouse_down(w.find("close")->center());
  EXPECT_EQ(asked, 1);
  // The callback was asked once and refused, so the platform window must still be open.
  EXPECT_FALSE(pw.closed);
  std::vector<WindowId> closed;
  auto sub = t.app().on_window_closed([&](WindowId id) { closed.push_back(id); });
  allow = true;
  // The id is saved before the press, because the window is gone afterwards.
  WindowId id = w.window().id();
  w.mouse_down(w.find("close")->center());
  EXPECT_EQ(closed, std::vector<WindowId>{id});
  // The close listener has already run by the end of the press; the lookup is checked once the
  // queued work is done.
  t.run_until_parked();
  EXPECT_EQ(t.app().window(id).error().message, "window not found");
}

TEST(Window, CursorFollowsTheTopmostHoveredElement) {
  TestApp t;
  auto view = make_view(t, [](Window &) -> AnyElement {
    return div().size_full().flex_col().child(div().id("link").h(20).cursor_pointer().child(
        div().id("field").w(50).h(20).cursor(CursorStyle::ibeam)));
  });
  auto w = t.open(view, {200, 100});
  // The field is 50 wide inside a link of full width and height 20. x = 10 hits both and the inner
  // cursor wins, x = 100 hits the link alone, and y = 50 is below both and gives the default
  // arrow.
  EXPECT_EQ(w.cursor_at({10, 10}), CursorStyle::ibeam);
  EXPECT_EQ(w.cursor_at({100, 10}), CursorStyle::pointing_hand);
  EXPECT_EQ(w.cursor_at({100, 50}), CursorStyle::arrow);
}

// A wheel turn in lines moves by whole lines of the text style: three lines of the default
// style (14 px at 1.3) are 3 × 18 px, and a 22.5 px line counts as 23.
TEST(WheelLines, LinesBecomeWholePixelLinesOfTheTextStyle) {
  EXPECT_EQ(wheel_lines_to_pixels({0, 3}), (Point{0, 54}));
  TextStyle style;
  style.font_size = FontSize{15, false};
  style.line_height = LineHeight{1.5f, true};
  // The line is rounded before it is multiplied: 2 × 23 = 46, where rounding last would give 45.
  // The horizontal part uses the same line height and keeps its sign.
  EXPECT_EQ(wheel_lines_to_pixels({-1, 2}, style), (Point{-23, 46}));
}

} // namespace
