/*
 * Drives the completion popup for {{ placeholders as a field would: Fixture passes text and caret
 * to refresh, which opens or closes the popup, and the tests then read rows, move the selection or
 * accept an entry. Those calls take the same source again, so they see the candidates of one
 * variable context. Order, paging, filtering, closing, the replaced range and the life of previews
 * are checked.
 */
#include "input/template_completions.h"

#include "domain/dynamic/dynamic_variables.h"
#include "domain/template/template.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::input;

EnvVar var(std::string key, std::string value, bool enabled = true, bool secret = false) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.enabled = enabled;
  v.secret = secret;
  return v;
}

struct Fixture {
  VariableContext context;
  // Holds the address of context, so context must be declared first, and a copied Fixture would
  // still point into the original.
  TemplateCompletionSource source{&context, "Shop"};
  TemplateCompletions popup;
  FieldId url = field(FieldKind::Url);

  Fixture() {
    Environment dev;
    dev.id = "dev";
    dev.name = "Dev";
    // A plain, a secret and a disabled variable; the disabled one must not be listed.
    dev.variables = {var("host", "localhost"), var("token", "t", true, true),
                     var("off", "x", false)};
    context.collection_environments = {dev};
    context.selected_collection_environment = "dev";
    // "host" exists in both places, so the list must show only the environment's and take just
    // "page" from here.
    context.collection_variables = {var("host", "shadowed"), var("page", "2")};
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (auto &r : popup.rows(source, [](std::string_view l) { return std::string(l); }))
      out.push_back(r.label);
    return out;
  }
  void type(std::string_view text, std::optional<size_t> cursor = {}) {
    popup.refresh(url, text, cursor.value_or(text.size()), source);
  }
};

TEST(TemplateCompletions, TwoBracesListEverythingInPagesOfTwelve) {
  Fixture f;
  f.type("https://{{");
  ASSERT_TRUE(f.popup.open());
  auto all = template_completion_items(f.source, "");
  // Environment rows first (enabled ones), then collection rows that no environment shadows,
  // then 16 date forms and the dynamic values.
  EXPECT_EQ(all[0].label, "{{env.host}}");
  EXPECT_EQ(all[0].detail, "Dev variable");
  EXPECT_TRUE(all[1].secret);
  EXPECT_EQ(all[2].label, "{{page}}");
  EXPECT_EQ(all[2].detail, "Shop variable");
  EXPECT_EQ(all[3].label, "{{$today}}");
  // 3 is env.host, env.token and page; "off" and the collection's host are not counted.
  EXPECT_EQ(all.size(), 3 + 16 + dynamic_variable_catalogue().size());
  EXPECT_EQ(f.labels().size(), 12u);
  EXPECT_EQ(f.labels().front(), "{{env.host}}");
  // From entry 0, twelve steps down land on entry 12, the first of the second page.
  for (int i = 0; i < 12; ++i)
    f.popup.move_selection(1, f.source);
  auto page2 = f.popup.rows(f.source, {});
  EXPECT_EQ(page2.front().index, 12u);
  EXPECT_TRUE(page2.front().selected);
  // Up on the first entry wraps to the last.
  f.popup.move_selection(-13, f.source);
  EXPECT_EQ(f.popup.state()->selected, all.size() - 1);
}

TEST(TemplateCompletions, TheQueryFiltersByLabelAndDetailInAnyCase) {
  Fixture f;
  // The last four expected labels have no "utc" in them, so they can only match through their
  // detail.
  f.type("{{UTC");
  auto labels = f.labels();
  ASSERT_GE(labels.size(), 10u);
  std::vector<std::string> want{
      "{{$utc.today}}",        "{{$utc.today:iso}}",   "{{$utc.now}}",      "{{$utc.now:iso}}",
      "{{$utc.7daysago}}",     "{{$utc.7daysafter}}",  "{{$isoTimestamp}}", "{{$randomDatePast}}",
      "{{$randomDateFuture}}", "{{$randomDateRecent}}"};
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 10), want);
}

TEST(TemplateCompletions, ClosingRules) {
  struct Case {
    std::string text;
    bool open;
  };
  const Case cases[] = {
      {"{{ho", true},    {"{{host}}", false},  {"{{host}}&", false}, {"{{a&b", false},
      {"{{x\ny", false}, {"no braces", false}, {"{{zzzzqqq", false}, // nothing matches
  };
  for (const auto &c : cases) {
    Fixture f;
    f.type(c.text);
    EXPECT_EQ(f.popup.open(), c.open) << c.text;
  }
  Fixture f;
  // The same two braces open the popup in the URL field; here the field kind keeps it closed.
  f.popup.refresh(field(FieldKind::FormValue, 0), "{{", 2, f.source);
  EXPECT_FALSE(f.popup.open());
}

TEST(TemplateCompletions, AcceptReplacesFromTheBracesToTheCaret) {
  Fixture f;
  std::string text = "a{{pagXYZ";
  f.type(text, 6); // the caret after "pag"
  ASSERT_TRUE(f.popup.open());
  EXPECT_EQ(f.popup.state()->query, "pag");
  auto ins = f.popup.accept(f.source, f.url, 6);
  ASSERT_TRUE(ins);
  // "a" is byte 0, so the range starts at the first brace. The braces are replaced too, because
  // the inserted text brings its own, and "XYZ" after the caret stays.
  EXPECT_EQ(ins->start, 1u);
  EXPECT_EQ(ins->end, 6u);
  EXPECT_EQ(ins->text, "{{page}}");
  EXPECT_FALSE(f.popup.open());
}

TEST(TemplateCompletions, PreviewsAreKeptWhileOpenAndSelectionSurvivesTyping) {
  Fixture f;
  int computed = 0;
  // Each call returns a new number, so equal previews can only come from stored ones.
  auto preview = [&](std::string_view) { return std::to_string(++computed); };
  f.type("{{");
  auto first = f.popup.rows(f.source, preview);
  auto again = f.popup.rows(f.source, preview);
  EXPECT_EQ(first[0].preview, again[0].preview);
  EXPECT_EQ(computed, 12);
  f.popup.move_selection(2, f.source);
  f.type("{{$");
  EXPECT_EQ(f.popup.state()->selected, 2u); // same field, same braces
  f.type("x");
  EXPECT_FALSE(f.popup.open());
  f.type("{{");
  f.popup.rows(f.source, preview);
  EXPECT_EQ(computed, 24); // closing forgot the previews
}

} // namespace
