#include "test_view.h"

#include "gui/element/text.h"
#include "gui/window/accessibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gui;

namespace {

// A tooltip card as the views make them: a frame around a title, then a key hint.
std::function<AnyElement(Window &)> tip(const std::string &title) {
  return [title](Window &) -> AnyElement {
    return div().p(4).child(text(title)).child(div().child(text("Ctrl+W")));
  };
}

// A small page: a tab list, an icon button named by its tip, a framed button, a check box, a
// dialog holding a title and a button, and frames that describe nothing.
AnyElement page(int &presses, bool &ticked, const FocusHandle &field) {
  return div()
      .id("root")
      .size_full()
      .flex_col()
      .child(div()
                 .id("tabs")
                 .accessible({.role = AccessRole::page_tab_list, .name = "Tabs"})
                 .flex_row()
                 .child(div()
                            .id("tab")
                            .accessible({.role = AccessRole::page_tab,
                                         .description = "unsaved",
                                         .selected = true})
                            .w(100)
                            .h(30)
                            .child(text("/users"))
                            .child(div()
                                       .id("close")
                                       .accessible({.role = AccessRole::push_button})
                                       .size(20)
                                       .tooltip(tip("Close tab\nand its edits")))))
      // A frame: its button is the window's child, not the frame's.
      .child(div().id("frame").p(8).child(
          div()
              .id("send")
              .accessible({.role = AccessRole::push_button})
              .w(60)
              .h(30)
              .child(div().child(text("Send")))
              .on_click([&](const MouseUpEvent &, Window &) { ++presses; })))
      .child(div()
                 .id("box")
                 .accessible({.role = AccessRole::check_box, .name = "Enabled", .checked = ticked})
                 .size(16)
                 .on_mouse_down(MouseButton::left,
                                [&](const MouseDownEvent &, Window &) { ticked = !ticked; }))
      // Scrolled out of its list, and covered by a layer drawn over it.
      .child(div().id("list").h(0).overflow_hidden().child(
          div()
              .id("clipped")
              .accessible({.role = AccessRole::push_button, .name = "Clipped"})
              .size(20)
              .on_click([&](const MouseUpEvent &, Window &) { ++presses; })))
      .child(div()
                 .id("under")
                 .relative()
                 .size(20)
                 .child(div()
                            .id("covered")
                            .accessible({.role = AccessRole::push_button, .name = "Covered"})
                            .size_full()
                            .on_click([&](const MouseUpEvent &, Window &) { ++presses; }))
                 .child(div().absolute().top(0).left(0).size_full().occlude()))
      .child(div()
                 .id("field")
                 .track_focus(field)
                 .accessible({.role = AccessRole::text_field, .name = "URL", .value = "http://x"})
                 .w(200)
                 .h(24)
                 .child(text("http://x")))
      .child(div()
                 .id("dialog")
                 .accessible({.role = AccessRole::dialog})
                 .w(200)
                 .h(100)
                 .child(text("Delete this request?"))
                 .child(text("/users"))
                 .child(div()
                            .id("ok")
                            .accessible({.role = AccessRole::push_button, .disabled = true})
                            .size(20)
                            .child(text("OK"))));
}

struct Seen {
  AccessRole role;
  std::string name;
  std::string parent; // the parent's name, or "" at the window's top
};

std::vector<Seen> seen(const AccessTree &tree) {
  std::vector<Seen> out;
  for (const AccessNode &n : tree.nodes)
    out.push_back(
        {n.about.role, n.about.name, n.parent == ~0u ? "" : tree.nodes[n.parent].about.name});
  return out;
}

const AccessNode *named(const AccessTree &tree, const std::string &name) {
  for (const AccessNode &n : tree.nodes)
    if (n.about.name == name)
      return &n;
  return nullptr;
}

std::uint32_t index_of(const AccessTree &tree, const std::string &name) {
  return static_cast<std::uint32_t>(named(tree, name) - tree.nodes.data());
}

// The page in a window of its own, with what its presses change.
class ReaderTree : public ::testing::Test {
protected:
  TestApp t;
  int presses = 0;
  bool ticked = false;
  FocusHandle field = FocusHandle::create();
  Entity<TestView> view = make_view(t, [this](Window &) { return page(presses, ticked, field); });
  TestWindow w = t.open(view, {400, 300});
};

TEST_F(ReaderTree, TreeHoldsDescribedElementsNamedAsDrawn) {
  w.platform_window().reader = true;
  w.window().draw();
  ASSERT_NE(w.platform_window().last_tree, nullptr);
  const AccessTree &tree = *w.platform_window().last_tree;
  struct Want {
    AccessRole role;
    const char *name;
    const char *parent;
  };
  // Text drawn names a control, a tooltip's first line an icon button, a dialog's first text
  // the dialog; the frame and the texts are not in the tree.
  const std::vector<Want> want = {
      {AccessRole::page_tab_list, "Tabs", ""},
      {AccessRole::page_tab, "/users", "Tabs"},
      {AccessRole::push_button, "Close tab", "/users"},
      {AccessRole::push_button, "Send", ""},
      {AccessRole::check_box, "Enabled", ""},
      {AccessRole::push_button, "Clipped", ""},
      {AccessRole::push_button, "Covered", ""},
      {AccessRole::text_field, "URL", ""},
      {AccessRole::dialog, "Delete this request?", ""},
      {AccessRole::push_button, "OK", "Delete this request?"},
  };
  auto got = seen(tree);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].role, want[i].role) << want[i].name;
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].parent, want[i].parent) << want[i].name;
  }
  EXPECT_EQ(named(tree, "/users")->about.description, "unsaved");
  EXPECT_EQ(named(tree, "Send")->bounds, (Bounds{{8, 38}, {60, 30}}));
  EXPECT_FALSE(tree.focused);
}

TEST_F(ReaderTree, NothingIsDescribedWhileNoReaderListens) {
  w.window().draw();
  EXPECT_EQ(w.platform_window().trees, 0);
  EXPECT_TRUE(w.window().access_tree().nodes.empty());
  EXPECT_FALSE(readers_listening());
  w.platform_window().reader = true;
  w.window().draw();
  EXPECT_EQ(w.platform_window().trees, 1);
  EXPECT_TRUE(readers_listening());
  // A reader gone, the next frame keeps no tree.
  w.platform_window().reader = false;
  w.window().draw();
  EXPECT_EQ(w.platform_window().trees, 1);
  EXPECT_TRUE(w.window().access_tree().nodes.empty());
}

// A reader's press is the click a person makes: the button's click listener runs, a check box
// toggles; a disabled button, a dialog (no press of its own), a button scrolled out of view and
// one covered by a layer do nothing, as a click there would reach something else. Its focus action
// focuses a field.
TEST_F(ReaderTree, ActionsDoWhatAPressDoes) {
  w.platform_window().reader = true;
  w.window().draw();
  const auto &cb = w.platform_window().callbacks;
  struct Case {
    const char *name;
    bool acts;
    int presses;
    bool ticked;
  } cases[] = {
      {"Send", true, 1, false},
      {"Enabled", true, 1, true},
      {"Enabled", true, 1, false},
      {"OK", false, 1, false},
      {"Clipped", false, 1, false},
      {"Covered", false, 1, false},
      {"Delete this request?", false, 1, false},
  };
  for (const Case &c : cases) {
    const AccessTree &tree = *w.platform_window().last_tree;
    EXPECT_EQ(cb.access_press(index_of(tree, c.name)), c.acts) << c.name;
    w.window().draw();
    EXPECT_EQ(presses, c.presses) << c.name;
    EXPECT_EQ(ticked, c.ticked) << c.name;
  }
  EXPECT_TRUE(named(*w.platform_window().last_tree, "Enabled")->about.checked == false);
  EXPECT_FALSE(cb.access_focus(index_of(*w.platform_window().last_tree, "Send")));
  EXPECT_TRUE(cb.access_focus(index_of(*w.platform_window().last_tree, "URL")));
  w.window().draw();
  const AccessTree &tree = *w.platform_window().last_tree;
  ASSERT_TRUE(tree.focused);
  EXPECT_EQ(tree.nodes[*tree.focused].about.name, "URL");
  EXPECT_TRUE(tree.nodes[*tree.focused].focused);
}

} // namespace
