/*
 * Parses predicate texts and evaluates them against a stack of key contexts listed from the
 * outermost to the innermost. Two answers are compared for each case: eval() says whether the
 * predicate holds with the last context as the focused one, and match_depth() gives the length of
 * the longest leading part of the stack for which it holds. The other tests pin the error texts
 * with their offsets, and check that a printed predicate parses back to an equal one.
 */
#include "gui/keymap/context_predicate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gui::ContextPredicate;
using gui::KeyContext;

// The order of the arguments is the nesting order. Each parse result is dereferenced unchecked, so
// the texts must be valid contexts.
std::vector<KeyContext> path_of(std::initializer_list<const char *> contexts) {
  std::vector<KeyContext> path;
  for (const char *text : contexts)
    path.push_back(*KeyContext::parse(text));
  return path;
}

TEST(ContextPredicate, EvaluatesAgainstTheContextStack) {
  const auto workspace_input = path_of({"Workspace os=linux", "TextInput mode=full os=linux"});
  const auto picker_input = path_of({"Workspace", "Picker", "Panel", "TextInput mode=single_line"});
  const auto workspace = path_of({"Workspace"});
  struct Case {
    const char *predicate;
    // The row with an empty path binds this reference to a temporary, whose lifetime the braced
    // aggregate initialisation extends to that of the array.
    const std::vector<KeyContext> &path;
    bool holds;
    std::optional<size_t> depth;
  };
  // With Workspace outside TextInput, "Workspace" does not hold at the innermost context but does
  // for the first context alone, hence false with depth 1. "!TextInput" gives the same pair,
  // because dropping the input makes it true. A missing key counts as different, so "mode !=
  // auto_height" holds for a bare Workspace.
  const Case cases[] = {
      {"Workspace", workspace_input, false, 1},
      {"TextInput", workspace_input, true, 2},
      {"TextInput && mode == full", workspace_input, true, 2},
      {"TextInput && mode == auto_height", workspace_input, false, std::nullopt},
      {"mode != auto_height", workspace, true, 1},
      {"os == linux", workspace_input, true, 2},
      {"!TextInput", workspace_input, false, 1},
      {"Picker > TextInput", picker_input, true, 4},
      {"Picker > TextInput", workspace_input, false, std::nullopt},
      {"Workspace > TextInput && mode == full", workspace_input, true, 2},
      {"(Picker || Workspace) > TextInput", workspace_input, true, 2},
      {"TextInput || Workspace", workspace, true, 1},
      {"Anything", {}, false, std::nullopt},
  };
  for (const Case &c : cases) {
    auto p = ContextPredicate::parse(c.predicate);
    // The streamed text is evaluated only on failure, so error() is not called on a successful
    // parse.
    ASSERT_TRUE(p) << c.predicate << ": " << p.error();
    EXPECT_EQ(p->eval(c.path), c.holds) << c.predicate;
    EXPECT_EQ(p->match_depth(c.path), c.depth) << c.predicate;
  }
}

TEST(ContextPredicate, InvalidTextsGiveTheirReason) {
  struct Case {
    const char *text;
    const char *message;
  };
  // Offsets count from zero, and running out of text reports the full length, trailing blanks
  // included: "a == " gives 5. In "a && && b" the second operator starts at offset 5.
  const Case cases[] = {
      {"TextInput &&", "unexpected end of text after offset 12"},
      {"", "unexpected end of text after offset 0"},
      {"a == ", "unexpected end of text after offset 5"},
      {"a b", "unexpected 'b' at offset 2"},
      {"(a", "unexpected end of text after offset 2"},
      {"a && && b", "expected an identifier, found '&&' at offset 5"},
      {"mode = full", "unexpected character '=' at offset 5"},
  };
  for (const Case &c : cases) {
    auto p = ContextPredicate::parse(c.text);
    ASSERT_FALSE(p) << c.text;
    EXPECT_EQ(p.error(), c.message) << c.text;
  }
}

TEST(ContextPredicate, EqualityAndTextFormFollowTheParsedForm) {
  EXPECT_EQ(*ContextPredicate::parse("TextInput&&mode==full"),
            *ContextPredicate::parse(" TextInput && mode == full "));
  EXPECT_NE(*ContextPredicate::parse("TextInput"), *ContextPredicate::parse("Workspace"));
  EXPECT_NE(*ContextPredicate::parse("a && b"), *ContextPredicate::parse("b && a"));
  // Parsed forms are compared, not strings, so the printed spacing may differ from the input but
  // the grouping must survive.
  for (const char *text : {"a && (b || c)", "!(a && b)", "(a > b) && c", "a > b > c",
                           "Picker > TextInput && mode == full"}) {
    auto p = ContextPredicate::parse(text);
    ASSERT_TRUE(p) << text;
    auto again = ContextPredicate::parse(p->to_string());
    ASSERT_TRUE(again) << p->to_string();
    EXPECT_EQ(*again, *p) << text << " printed as " << p->to_string();
  }
}

} // namespace
