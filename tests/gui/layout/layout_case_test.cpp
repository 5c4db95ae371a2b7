// The JSON form of a layout case, as `selvor-probe layout` reads and prints it.
#include "gui/testing/layout_case.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gui::testing::read_layout_case;

TEST(LayoutCase, MalformedCasesAreRefusedWithWhereAndWhat) {
  struct Case {
    const char *json;
    const char *message;
  };
  // Messages start with the path to the offending value, with array positions counted from zero:
  // the second child's bad style is "/children/1/style". A syntax error has no path. The rows also
  // show what is let through: "auto" is accepted in a margin, where the fault is reported at
  // position 2, but refused in padding.
  const Case cases[] = {
      {"{\"style\": ", "not valid JSON"},
      {"[1, 2]", "/: expected a node object"},
      {R"({"styles": {}})", "/styles: unknown node key"},
      {R"({"style": {"flex_grw": 1}})", "/style/flex_grw: unknown style key"},
      {R"({"style": {"width": "wide"}})", "/style/width: expected a px number, \"N%\" or \"auto\""},
      {R"({"style": {"width": "12%%"}})", "/style/width: expected a px number, \"N%\" or \"auto\""},
      {R"({"style": {"height": -5}})", "/style/height: must not be negative"},
      {R"({"style": {"flex_grow": "1"}})", "/style/flex_grow: expected a number"},
      {R"({"style": {"padding": [1, 2, 3]}})",
       "/style/padding: expected four px numbers (top, right, bottom, left)"},
      {R"({"style": {"padding": [1, 2, "auto", 4]}})", "/style/padding/2: expected a number"},
      {R"({"style": {"margin": [0, "auto", "x", 0]}})",
       "/style/margin/2: expected a px number, \"N%\" or \"auto\""},
      {R"({"style": {"top": "auto", "left": 1e30}})", "/style/left: number out of range"},
      {R"({"style": {"align_items": "space-between"}})",
       "/style/align_items: expected one of \"flex-start\", \"flex-end\", \"center\", "
       "\"stretch\", \"baseline\""},
      {R"({"style": {"overflow": "auto"}})",
       "/style/overflow: expected one of \"visible\", \"hidden\", \"scroll\""},
      {R"({"children": {}})", "/children: expected an array of nodes"},
      {R"({"children": [{}, {"style": 3}]})", "/children/1/style: expected an object"},
      {R"({"children": [{}], "measure": [1, 2]})", "/measure: only a leaf can be measured"},
      {R"({"measure": [1]})", "/measure: expected [width, height] in px"},
      {R"({"measure": [1, -2]})", "/measure/1: must not be negative"},
  };
  for (const Case &c : cases) {
    auto got = read_layout_case(c.json);
    ASSERT_FALSE(got) << c.json;
    EXPECT_EQ(got.error(), c.message) << c.json;
  }
}

TEST(LayoutCase, NestingTooDeepIsRefusedNotOverflowingTheStack) {
  // The text is well-formed JSON with 5000 nested nodes, so it is the depth limit that refuses it
  // and not a syntax error.
  std::string deep;
  for (int i = 0; i < 5000; ++i)
    deep += R"({"children": [)";
  deep += "{}";
  for (int i = 0; i < 5000; ++i)
    deep += "]}";
  auto got = read_layout_case(deep);
  ASSERT_FALSE(got);
  // Only part of the message is compared, which leaves the reported location open.
  EXPECT_NE(got.error().message.find("nesting deeper than 200 levels"), std::string::npos);
}

TEST(LayoutCase, BoxesArePrintedInPreOrderRoundedToTwoDecimals) {
  // The negative margin adds to the free space, giving 100.004 px to share 1:2. The first child
  // gets 33.3347, printed as 33.33, and the second 66.6693, printed as 66.67, starting at 33.3307.
  // The left offset of -0.001 must print as 0, not -0. The measured leaf comes right after its
  // parent, ahead of the parent's siblings.
  auto c = read_layout_case(R"({"style": {"width": 100, "height": 10, "padding": [0, 0, 0, 0]},
    "children": [{"style": {"flex_grow": 1, "flex_basis": 0}, "children": [{"measure": [5, 5]}]},
                 {"style": {"flex_grow": 2, "flex_basis": 0, "margin": [0, 0, 0, -0.004]}},
                 {"style": {"position": "absolute", "left": -0.001, "width": 1, "height": 1}}]})");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(gui::testing::boxes_json(gui::testing::compute_boxes(**c)),
            "{\"boxes\": [[0, 0, 100, 10], [0, 0, 33.33, 10], [0, 0, 5, 10], "
            "[33.33, 0, 66.67, 10], [0, 0, 1, 1]]}");
}

// Returns the exit status and overwrites output with the log. The log is read after wait(), once
// the child has finished writing, and its path is reused by later runs in the same directory.
int run_probe(const std::string &file, const support::TempDir &dir, std::string &output) {
  auto log = dir.path() / "probe.log";
  auto child = support::ChildProcess::spawn(
      {std::string(SELVOR_BIN_DIR) + "/selvor-probe", "layout", file}, log);
  int status = child.wait();
  output = support::read_text_file(log);
  return status;
}

TEST(LayoutCase, ProbePrintsBoxesOrOneLineWhyNot) {
  support::TempDir dir;
  std::string out;
  auto good = dir.path() / "good.json";
  support::write_text_file(good, R"({"style": {"width": 40, "height": 20},
                                     "children": [{"measure": [10, 5]}]})");
  EXPECT_EQ(run_probe(good.string(), dir, out), 0);
  // The leaf measures 10 by 5 but is stretched to the row's height of 20. The output is one line
  // ending in a newline.
  EXPECT_EQ(out, "{\"boxes\": [[0, 0, 40, 20], [0, 0, 10, 20]]}\n");

  auto bad = dir.path() / "bad.json";
  support::write_text_file(bad, R"({"style": {"flex_wrap": "wrap-reverse"}})");
  // An invalid case exits with 1, and its line joins the program and command names, the file path
  // and the reader's own message.
  EXPECT_EQ(run_probe(bad.string(), dir, out), 1);
  EXPECT_EQ(out, "selvor-probe: layout: " + bad.string() +
                     ": /style/flex_wrap: expected one of \"nowrap\", \"wrap\"\n");

  // This file is never created, so the failure comes from reading it and the message carries no
  // path into the JSON.
  EXPECT_EQ(run_probe((dir.path() / "missing.json").string(), dir, out), 1);
  EXPECT_EQ(out,
            "selvor-probe: layout: cannot read " + (dir.path() / "missing.json").string() + "\n");
}

} // namespace
