/*
 * Checks how key presses become actions: which bindings of a table match in a context stack and in
 * what order, how chords are collected, and how actions are built from names. The table tests turn
 * Spec rows into bindings through the shared registry, load them with replace() and then query
 * match(). The position of a row matters twice, as a tie-breaker between bindings and as the index
 * given to is_disabled(). The chord test pushes presses into one KeystrokeMatcher whose pending
 * keystrokes carry over between calls, so its steps depend on their order.
 */
#include "gui/keymap/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gui::Action;
using gui::ActionType;
using gui::KeyBinding;
using gui::KeyContext;
using gui::Keymap;
using gui::Keystroke;

// The registry hands back the address of the type it was given, as the find() check below shows,
// so these objects have to outlive it.
const ActionType save{"test::Save"};
const ActionType close{"test::Close"};
const ActionType copy_item{"test::CopyItem"};
const ActionType copy_text{"test::CopyText"};
const ActionType newline{"test::Newline"};

struct Spec {
  const char *keys;
  std::string action; // a registered name, "null" for gui::NoAction, "unbind:<name>"
  // Null means a binding without a predicate. An empty text is not a substitute, since it does not
  // parse as one.
  const char *context = nullptr;
};

// Built on the first call and shared by the tests, which only read it. The duplicate-name test
// uses a registry of its own.
gui::ActionRegistry &registry() {
  static gui::ActionRegistry r = [] {
    gui::ActionRegistry reg;
    for (const ActionType *t : {&save, &close, &copy_item, &copy_text, &newline})
      reg.add(*t);
    return reg;
  }();
  return r;
}

// Keeps the order of the rows, on which precedence and disabling depend. Parse, build and create
// results are dereferenced unchecked, so a row must be valid.
std::vector<KeyBinding> bindings_of(std::initializer_list<Spec> specs) {
  std::vector<KeyBinding> out;
  for (const Spec &s : specs) {
    std::optional<gui::ContextPredicate> predicate;
    if (s.context)
      predicate = *gui::ContextPredicate::parse(s.context);
    // The prefix "unbind:" is 7 characters long, so "unbind:test::Save" leaves test::Save, which
    // is wrapped in quotes because gui::Unbind takes its argument as a JSON string.
    auto action = s.action == "null" ? Action(gui::NoAction)
                  : s.action.starts_with("unbind:")
                      ? *registry().build("gui::Unbind", "\"" + s.action.substr(7) + "\"")
                      : *registry().build(s.action);
    out.push_back(*KeyBinding::create(s.keys, action, predicate));
  }
  return out;
}

// Outermost context first, so the last text is the focused element.
std::vector<KeyContext> keymap_path_of(std::initializer_list<const char *> contexts) {
  std::vector<KeyContext> path;
  for (const char *text : contexts)
    path.push_back(*KeyContext::parse(text));
  return path;
}

// Keeps the order of the match, highest precedence first, so that comparing the lists also checks
// the ranking.
std::vector<std::string> names(const gui::KeymapMatch &m) {
  std::vector<std::string> out;
  out.reserve(m.bindings.size());
  for (const KeyBinding *b : m.bindings)
    out.emplace_back(b->action().name());
  return out;
}

Keystroke key(const char *text) { return *Keystroke::parse(text); }

TEST(Keymap, PrecedenceDeeperContextThenLaterBinding) {
  Keymap keymap;
  // For ctrl-c inside the input, CopyText matches at depth 2 and comes before the later Close,
  // which has no predicate, and CopyItem, which matches at depth 1. Both ctrl-s bindings match at
  // the same depth, so the later one, Close, comes first.
  keymap.replace(bindings_of({
      {"ctrl-c", "test::CopyText", "TextInput"},
      {"ctrl-c", "test::Close"},
      {"ctrl-c", "test::CopyItem", "Workspace"},
      {"ctrl-s", "test::Save", "Workspace"},
      {"ctrl-s", "test::Close", "Workspace"},
      {"enter", "test::Newline", "TextInput && mode == full"},
  }));
  const auto in_input = keymap_path_of({"Workspace", "TextInput mode=full"});
  const auto in_workspace = keymap_path_of({"Workspace"});
  struct Case {
    const char *keys;
    const std::vector<KeyContext> &path;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"ctrl-c", in_input, {"test::CopyText", "test::CopyItem", "test::Close"}},
      {"ctrl-c", in_workspace, {"test::CopyItem", "test::Close"}},
      {"ctrl-s", in_input, {"test::Close", "test::Save"}},
      {"enter", in_input, {"test::Newline"}},
      {"enter", in_workspace, {}},
      {"ctrl-x", in_input, {}},
  };
  for (const Case &c : cases) {
    auto typed = *gui::parse_keystrokes(c.keys);
    EXPECT_EQ(names(keymap.match(typed, c.path)), c.expected) << c.keys;
  }
}

TEST(Keymap, NoActionAndUnbindDisableEarlierBindings) {
  Keymap keymap;
  // A null row with the same predicate disables the earlier binding outright. Under a deeper
  // predicate it only wins where that context is present: ctrl-s still saves in the workspace, but
  // inside the input the null outranks Save and hides it.
  keymap.replace(bindings_of({
      {"ctrl-w", "test::Close", "Workspace"},
      {"ctrl-s", "test::Save", "Workspace"},
      {"ctrl-d", "test::Save", "Workspace"},
      {"ctrl-d", "test::Close", "Workspace"},
      {"ctrl-e", "test::Save", "Workspace"},
      {"ctrl-w", "null", "Workspace"},              // disables ctrl-w Close
      {"ctrl-s", "null", "TextInput"},              // only shadows inside a text input
      {"ctrl-d", "unbind:test::Save"},              // no predicate: unbinds in every context
      {"ctrl-e", "unbind:test::Save", "TextInput"}, // other predicate: leaves Workspace alone
  }));
  const auto in_workspace = keymap_path_of({"Workspace"});
  const auto in_input = keymap_path_of({"Workspace", "TextInput"});
  struct Case {
    const char *keys;
    const std::vector<KeyContext> &path;
    std::vector<std::string> expected;
    // Tells a key deliberately bound to nothing from a key without a binding, as both give an
    // empty list.
    bool no_action;
  };
  const Case cases[] = {
      {"ctrl-w", in_workspace, {}, true},
      {"ctrl-s", in_workspace, {"test::Save"}, false},
      {"ctrl-s", in_input, {}, true},
      {"ctrl-d", in_workspace, {"test::Close"}, false},
      {"ctrl-e", in_workspace, {"test::Save"}, false},
  };
  for (const Case &c : cases) {
    auto m = keymap.match(*gui::parse_keystrokes(c.keys), c.path);
    EXPECT_EQ(names(m), c.expected) << c.keys;
    EXPECT_EQ(m.no_action, c.no_action) << c.keys;
  }
  // Indices are row positions in the list above: 0 is ctrl-w Close, 1 is ctrl-s Save, 2 is ctrl-d
  // Save and 4 is ctrl-e Save. A binding that is merely shadowed in some contexts, such as 1, does
  // not count as disabled.
  EXPECT_TRUE(keymap.is_disabled(0));
  EXPECT_FALSE(keymap.is_disabled(1));
  EXPECT_TRUE(keymap.is_disabled(2));
  EXPECT_FALSE(keymap.is_disabled(4));
}

TEST(Keymap, ReplaceSwapsTheWholeTable) {
  Keymap keymap;
  keymap.replace(bindings_of({{"ctrl-s", "test::Save"}}));
  const auto before = keymap.version();
  keymap.replace(bindings_of({{"ctrl-w", "test::Close"}}));
  // The version has to grow on a replace even though both tables hold one binding, so a size
  // comparison could not reveal the change.
  EXPECT_GT(keymap.version(), before);
  ASSERT_EQ(keymap.bindings().size(), 1u);
  EXPECT_TRUE(keymap.match(*gui::parse_keystrokes("ctrl-s"), {}).bindings.empty());
}

TEST(KeystrokeMatcher, ChordsWaitForTheirNextKeystroke) {
  Keymap keymap;
  keymap.replace(bindings_of({
      {"ctrl-k ctrl-s", "test::Save", "Workspace"},
      {"ctrl-k", "test::Close", "Workspace"},
      {"ctrl-w", "test::Close", "Workspace"},
      {"ctrl-g ctrl-g", "test::Save", "TextInput"},
  }));
  const auto path = keymap_path_of({"Workspace"});
  using Kind = gui::KeystrokeMatcher::Result::Kind;
  gui::KeystrokeMatcher matcher;

  // ctrl-k has a binding of its own, yet the result is pending because ctrl-k ctrl-s could still
  // follow in this context.
  EXPECT_EQ(matcher.push(keymap, key("ctrl-k"), path).kind, Kind::pending);
  // Pressing the modifier for the second keystroke yields nothing but must not drop the pending
  // ctrl-k, otherwise the next push could not complete the chord.
  EXPECT_EQ(matcher.push(keymap, key("control"), path).kind, Kind::none);
  auto done = matcher.push(keymap, key("ctrl-s"), path);
  ASSERT_EQ(done.kind, Kind::matched);
  EXPECT_EQ(done.actions.front().name(), "test::Save");
  EXPECT_TRUE(matcher.pending().empty());

  // A press that cannot continue the chord is tried on its own.
  EXPECT_EQ(matcher.push(keymap, key("ctrl-k"), path).kind, Kind::pending);
  auto other = matcher.push(keymap, key("ctrl-w"), path);
  ASSERT_EQ(other.kind, Kind::matched);
  EXPECT_EQ(other.actions.front().name(), "test::Close");

  // On time-out the first keystroke's own binding is handed back.
  EXPECT_EQ(matcher.push(keymap, key("ctrl-k"), path).kind, Kind::pending);
  auto timed_out = matcher.take_pending();
  ASSERT_EQ(timed_out.size(), 1u);
  EXPECT_EQ(timed_out.front().name(), "test::Close");

  // A chord of another context never starts here.
  EXPECT_EQ(matcher.push(keymap, key("ctrl-g"), path).kind, Kind::none);
}

TEST(ActionRegistry, BuildsByNameWithOptionalArgument) {
  auto &reg = registry();
  auto plain = reg.build("test::Save");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->is(save));
  auto with_arg = reg.build("test::Save", R"({"any": [1, 2]})");
  ASSERT_TRUE(with_arg);
  // An argument given to an action type that takes none leaves the built action equal to the plain
  // one.
  EXPECT_EQ(*with_arg, *plain);
  EXPECT_NE(*plain, *reg.build("test::Close"));
  EXPECT_EQ(reg.build("request::Send").error(), "Unknown action 'request::Send'");

  auto unbind = reg.build("gui::Unbind", R"( "test::Save" )");
  ASSERT_TRUE(unbind);
  EXPECT_EQ(unbind->argument(), "test::Save");
  EXPECT_EQ(reg.build("gui::Unbind", R"("a\u00e9\"b")")->argument(), "a\xC3\xA9\"b");
  // A missing argument, a number and an unterminated string share one message instead of exposing
  // a JSON parser error.
  for (std::optional<std::string_view> bad :
       {std::optional<std::string_view>{}, std::optional<std::string_view>{"42"},
        std::optional<std::string_view>{"\"\""}, std::optional<std::string_view>{"\"a"}})
    EXPECT_EQ(reg.build("gui::Unbind", bad).error(),
              "gui::Unbind needs the name of the action to unbind");
  EXPECT_TRUE(reg.build("gui::NoAction", "[1]")->is(gui::NoAction));
}

TEST(ActionRegistry, FirstRegistrationOfANameStays) {
  gui::ActionRegistry reg;
  const ActionType other_save{"test::Save"};
  reg.add(save);
  reg.add(other_save);
  // Compares addresses, since both types carry the same name and only the pointer tells which one
  // was kept.
  EXPECT_EQ(reg.find("test::Save"), &save);
  EXPECT_EQ(reg.names(),
            (std::vector<std::string_view>{"gui::NoAction", "gui::Unbind", "test::Save"}));
}

} // namespace
