/*
 * Pins down how {{...}} placeholders are parsed, located, expanded, classified and, for literal
 * dates, created. Tables of input and expected output drive the larger tests, and the rest build a
 * context or request inline. A fixed clock value and a shared variable context feed the expansion
 * tests, so expected strings can be written out exactly; only the GUID test checks shape rather
 * than text. Much of what is pinned concerns failure: a placeholder that cannot be resolved has to
 * come back byte for byte.
 */
#include "domain/template/template.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace std::chrono;

// 2024-05-03 10:20:30.123456789 UTC, taken where the local offset is +02:00.
CapturedTime fixed_now() {
  CapturedTime t;
  // The nine fractional digits all differ, so truncation shows up: timestamp_ms must end in 123,
  // $isoTimestamp in .123Z, and the iso format must keep all of 123456789.
  t.instant = sys_days{year_month_day{year{2024}, month{5}, day{3}}} + hours(10) + minutes(20) +
              seconds(30) + nanoseconds(123456789);
  // Two hours east turns 10:20:30 into 12:20:30, which lets a row tell local output from utc
  // output. The calendar date is 3 May in both.
  t.utc_offset_seconds = 7200;
  return t;
}

// The defaults give an enabled, non-local row, so a test spells out a flag only where the flag is
// the point.
EnvVar var(std::string key, std::string value, bool enabled = true, bool local = false) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  v.enabled = enabled;
  v.local = local;
  return v;
}

VariableContext sample_context() {
  VariableContext c;
  c.global_environments = {{"g1", "Production", {var("url", "https://prod"), var("token", "g")}, 0},
                           {"g2", "Staging", {var("only_staging", "s")}, 0}};
  // Selection goes by the id g1, whereas a qualified placeholder such as env.Staging.only_staging
  // uses the display name.
  c.selected_global_environment = "g1";
  c.collection_environments = {{"c1", "Local", {var("port", "8080")}, 0}};
  c.globals.variables = {var("global_only", "G"), var("env", "plain env")};
  // The value of nested is itself a placeholder, which shows that expansion makes a single pass:
  // {{nested}} yields the text {{token}}, not g.
  c.collection_variables = {var("token", "collection"), var("nested", "{{token}}")};
  // A disabled row must not supply a value, so {{token}} still expands to g with this row present.
  c.request_variables = {var("token", "request-disabled", false)};
  // Row order and the local flag decide between duplicates here, so reordering these rows changes
  // what the dup and lfirst cases exercise.
  c.folder_variables = {var("dup", "first"), var("dup", "second", true, true),
                        var("lfirst", "one", true, true), var("lfirst", "two", true, true)};
  return c;
}

TEST(TemplatePlaceholder, ParsesEachForm) {
  struct Case {
    std::string_view inner;
    PlaceholderKind kind;
    std::string_view name;
    std::int64_t offset;
    bool utc;
    std::optional<std::string> suffix;
  };
  using K = PlaceholderKind;
  // Only the first colon splits off the suffix, so host:localhost:8080 keeps localhost:8080, and a
  // space after the colon stays in the suffix. A leading $ rules out falling back to a variable:
  // $Today is invalid while UTC.today is a plain name. Twenty nines exceed a signed 64-bit integer
  // (about 9.2e18), so that day count becomes a variable name instead of overflowing.
  const Case cases[] = {
      {" host ", K::Variable, "host", 0, false, std::nullopt},
      {"host:localhost:8080", K::Variable, "host", 0, false, "localhost:8080"},
      {"a b", K::Invalid, "", 0, false, std::nullopt},
      {"", K::Invalid, "", 0, false, std::nullopt},
      {"$", K::Invalid, "", 0, false, std::nullopt},
      {"env.", K::Invalid, "", 0, false, std::nullopt},
      {"env. ", K::Invalid, "", 0, false, std::nullopt},
      {"env", K::Variable, "env", 0, false, std::nullopt},
      {"env.Staging.url", K::EnvironmentQualified, "Staging.url", 0, false, std::nullopt},
      {"$nope", K::Invalid, "", 0, false, std::nullopt},
      {"today", K::Date, "", 0, false, std::nullopt},
      {"$today", K::Date, "", 0, false, std::nullopt},
      {"utc.today", K::Date, "", 0, true, std::nullopt},
      {"$utc.today:iso", K::Date, "", 0, true, "iso"},
      {"$Today", K::Invalid, "", 0, false, std::nullopt},
      {"UTC.today", K::Variable, "UTC.today", 0, false, std::nullopt},
      {"$now: timestamp", K::Now, "", 0, false, " timestamp"},
      {"yesterday", K::Date, "", -1, false, std::nullopt},
      {"tomorrow", K::Date, "", 1, false, std::nullopt},
      {"0daysago", K::Date, "", 0, false, std::nullopt},
      {"007daysafter", K::Date, "", 7, false, std::nullopt},
      {"$utc.3daysago", K::Date, "", -3, true, std::nullopt},
      {"-1daysago", K::Variable, "-1daysago", 0, false, std::nullopt},
      {"1 daysago", K::Invalid, "", 0, false, std::nullopt},
      {"99999999999999999999daysago", K::Variable, "99999999999999999999daysago", 0, false,
       std::nullopt},
      {"$guid:anything", K::Dynamic, "$guid", 0, false, "anything"},
      {"$utc.guid", K::Invalid, "", 0, false, std::nullopt},
      {"$GUID", K::Invalid, "", 0, false, std::nullopt},
      {"a{b", K::Invalid, "", 0, false, std::nullopt},
      {"say\"hi", K::Invalid, "", 0, false, std::nullopt},
      {"it's", K::Invalid, "", 0, false, std::nullopt},
      {"a\u00a0b", K::Invalid, "", 0, false, std::nullopt},
      {"dotted.name", K::Variable, "dotted.name", 0, false, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.inner));
    const auto p = parse_placeholder(c.inner);
    EXPECT_EQ(p.kind, c.kind);
    // Name, offset and utc are compared only for kinds that use them; the values in other rows are
    // fillers and assert nothing.
    if (c.kind == K::Variable || c.kind == K::EnvironmentQualified || c.kind == K::Dynamic) {
      EXPECT_EQ(p.name, c.name);
    }
    if (c.kind == K::Date) {
      EXPECT_EQ(p.day_offset, c.offset);
    }
    if (c.kind == K::Date || c.kind == K::Now) {
      EXPECT_EQ(p.utc, c.utc);
    }
    // The suffix is compared for every kind, so an invalid placeholder must report none.
    EXPECT_EQ(p.suffix, c.suffix);
  }
}

TEST(TemplateSpans, FirstClosingPairClosesAndUnclosedIsText) {
  // Reduces the spans to start and end offsets, with the end one past the closing braces.
  const auto spans = [](std::string_view t) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const auto &s : find_template_spans(t))
      out.emplace_back(s.start, s.end);
    return out;
  };
  using P = std::vector<std::pair<std::size_t, std::size_t>>;
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas. In
  // this text the inner {{ opens nothing new, and the first }} ends at offset 8.
  EXPECT_EQ(spans("{{a{{b}}"), (P{{0, 8}}));
  // The first }} starts at offset 4, so the span ends at 6 and the last brace is left outside as
  // text.
  EXPECT_EQ(spans("{{{x}}}"), (P{{0, 6}}));
  EXPECT_EQ(spans("x{{a}}y{{b}}"), (P{{1, 6}, {7, 12}}));
  EXPECT_EQ(spans("{{a}} {{open"), (P{{0, 5}}));
  EXPECT_EQ(spans("{"), P{});
}

TEST(TemplateExpand, TextsAgainstTheContext) {
  const auto context = sample_context();
  const auto now = fixed_now();
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  // An env. prefix searches environments only: env.url finds the selected one's value, but
  // env.global_only stays as written although a global has that name. Format tokens are
  // case-sensitive and matched greedily, so yyyyy gives 2024 plus a literal y, and HH DD YYYY
  // passes through. Going 400 days back crosses 29 February 2024: 366 days reach 2023-05-03 and 34
  // more reach 2023-03-30.
  const Case cases[] = {
      {"{{ host }}", "{{ host }}"},
      {"{{host:localhost:8080}}", "localhost:8080"},
      {"{{url:fallback}}", "https://prod"},
      {"{{token}}", "g"},          // selected environment beats collection variable
      {"{{nested}}", "{{token}}"}, // inserted values are not expanded again
      {"{{dup}}", "second"},       // the later local row overrides
      {"{{lfirst}}", "one"},       // a local first row stays
      {"{{global_only}}", "G"},
      {"{{env}}", "plain env"},
      {"{{env.Staging.only_staging}}", "s"}, // an unselected environment by name
      {"{{env.STAGING.url}}", "{{env.STAGING.url}}"},
      {"{{env.url}}", "https://prod"},
      {"{{env.global_only}}", "{{env.global_only}}"},
      {"{{}} {{$}} {{env.}} {{$nope}} {{a b}}", "{{}} {{$}} {{env.}} {{$nope}} {{a b}}"},
      {"{{{x}}}", "{{{x}}}"},
      {"{{$today}}", "2024-05-03"},
      {"{{today}}", "2024-05-03"},
      {"{{$now}}", "2024-05-03 12:20:30"},
      {"{{$utc.now}}", "2024-05-03 10:20:30"},
      {"{{$today:iso}}", "2024-05-03T12:20:30.123456789+02:00"},
      {"{{$utc.now:iso}}", "2024-05-03T10:20:30.123456789+00:00"},
      {"{{$now:timestamp}}|{{$utc.now:timestamp}}", "1714731630|1714731630"},
      {"{{$now:timestamp_ms}}", "1714731630123"},
      {"{{$yesterday:mm/dd/yy}}", "05/02/24"},
      {"{{$now:yyyy-mm-dd hh:MM:ss}}", "2024-05-03 12:20:30"},
      {"{{$today:yyyyy}}", "2024y"},
      {"{{$today:HH DD YYYY 100%}}", "HH DD YYYY 100%"},
      {"{{$today: iso}}", " iso"},
      {"{{0daysago}}", "2024-05-03"},
      {"{{007daysafter}}", "2024-05-10"},
      {"{{$utc.400daysago}}", "2023-03-30"},
      {"{{-1daysago}}", "{{-1daysago}}"},
      {"{{200000000000daysago}}", "{{200000000000daysago}}"},
      // Past the date library's last year, though the shift alone looks small enough.
      {"{{20000000daysafter}}", "{{20000000daysafter}}"},
      {"{{20000000daysago}}", "{{20000000daysago}}"},
      {"{{11000000daysafter}}", "32141-04-25"},
      {"{{$timestamp}}", "1714731630"},
      {"{{$isoTimestamp}}", "2024-05-03T10:20:30.123Z"},
  };
  for (const auto &c : cases) {
    // Names the row in a failure message, since the loop carries on after a failed EXPECT.
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(expand_template(c.text, now, context), c.expected);
  }
}

TEST(TemplateExpand, DynamicValuesAreFreshPerPlaceholder) {
  const VariableContext empty;
  const auto out = expand_template("{{$guid}} {{$guid}} {{$guid:x}}", fixed_now(), empty);
  // Three GUIDs of 36 characters and two spaces make 110. ASSERT stops the test here on a wrong
  // length, because the substr and index below rely on it.
  ASSERT_EQ(out.size(), 36u * 3 + 2);
  EXPECT_NE(out.substr(0, 36), out.substr(37, 36));
  // The third GUID starts at 2 * 37 = 74, and its version digit follows 8 + 1 + 4 + 1 = 14
  // characters.
  EXPECT_EQ(out[74 + 14], '4'); // the third is a version-4 GUID despite its suffix
}

TEST(TemplateClassify, ResolvesFlagAndUnresolvedVariable) {
  const auto context = sample_context();
  struct Case {
    std::string_view inner;
    bool resolves;
    std::optional<UnresolvedVariable> asks_for;
  };
  // A failed lookup is not always a request for a variable: $nope does not resolve, yet asks for
  // nothing. When the qualifier matches an environment, the flag is false and the name loses its
  // qualifier; env.local.absent shows that this match ignores case. With no match, the whole
  // remainder Unknown.absent becomes the name and the flag is true.
  const Case cases[] = {
      {"token", true, std::nullopt},
      {"missing", false, UnresolvedVariable{"missing", true}},
      {"missing:default", true, std::nullopt},
      {"$today", true, std::nullopt},
      {"$guid", true, std::nullopt},
      {"$nope", false, std::nullopt},
      {"env.Staging.absent", false, UnresolvedVariable{"absent", false}},
      // A collection environment answers a qualified name alone, as it does for the lookup.
      {"env.Local.port", true, std::nullopt},
      {"env.local.absent", false, UnresolvedVariable{"absent", false}},
      {"env.Unknown.absent", false, UnresolvedVariable{"Unknown.absent", true}},
      {"env.absent", false, UnresolvedVariable{"absent", true}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.inner));
    // Classification takes full text and needs the braces, while unresolved_placeholder_variable
    // takes the bare inner part.
    const std::string text = "{{" + std::string(c.inner) + "}}";
    const auto spans = classify_template_spans(text, context);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].resolves, c.resolves);
    EXPECT_EQ(unresolved_placeholder_variable(c.inner, context), c.asks_for);
  }
}

TEST(TemplateScope, FolderAndRequestRowsExpandInLayers) {
  VariableContext context;
  context.globals.variables = {var("base", "https://api")};
  context.collection_variables = {var("version", "v2")};
  context.folder_variables = {var("root", "{{base}}/{{version}}"), var("other", "{{root}}"),
                              var("off", "{{base}}", false)};
  context.request_variables = {var("full", "{{root}}/users")};
  // Rewrites the context in place, folder rows before request rows. The order matters because
  // inserted values are not expanded again: with request rows first, full would end up as
  // {{base}}/{{version}}/users.
  expand_request_layers(context, fixed_now());
  ASSERT_EQ(context.folder_variables.size(), 3u);
  EXPECT_EQ(context.folder_variables[0].value, "https://api/v2");
  EXPECT_EQ(context.folder_variables[1].value, "{{root}}"); // folder-to-folder stays
  EXPECT_EQ(context.folder_variables[2].value, "{{base}}"); // disabled rows are copied
  ASSERT_EQ(context.request_variables.size(), 1u);
  EXPECT_EQ(context.request_variables[0].value, "https://api/v2/users");
  // The collection layer is only read from, so its rows must compare equal to the originals.
  EXPECT_EQ(context.collection_variables, (std::vector<EnvVar>{var("version", "v2")}));
}

TEST(TemplateRequest, ExpandsTextFieldsOnly) {
  VariableContext context;
  context.globals.variables = {var("v", "X")};
  RequestState r;
  r.method = "{{v}}";
  r.url = "https://h/{{v}}";
  r.params = {{"{{v}}", "{{v}}", "{{v}}", false}};
  r.multipart_params = {{"{{v}}", "{{v}}", MultipartKind::file, "{{v}}", "", true}};
  r.auth.password = "{{v}}";
  r.auth.oauth2.client_id = "{{v}}";
  // These parameters are expanded, whereas the access token held beside them in oauth2.token must
  // survive untouched.
  r.auth.oauth2.params = {{OAuth2ParamStage::token, "{{v}}", "{{v}}", ParamPlacement::body, true}};
  r.auth.oauth2.token.access_token = "{{v}}";
  r.auth.unsupported_scheme = "{{v}}";
  r.settings.proxy_url = "{{v}}";
  const auto out = expand_request_templates(r, fixed_now(), context);
  EXPECT_EQ(out.method, "{{v}}");
  EXPECT_EQ(out.url, "https://h/X");
  EXPECT_EQ(out.params[0].key, "X");
  EXPECT_EQ(out.params[0].value, "X");
  EXPECT_EQ(out.params[0].description, "{{v}}");
  EXPECT_EQ(out.multipart_params[0].value, "X");
  EXPECT_EQ(out.multipart_params[0].content_type, "{{v}}");
  EXPECT_EQ(out.auth.password, "X");
  EXPECT_EQ(out.auth.oauth2.client_id, "X");
  EXPECT_EQ(out.auth.oauth2.params[0].value, "X");
  EXPECT_EQ(out.auth.oauth2.token.access_token, "{{v}}");
  EXPECT_EQ(out.auth.unsupported_scheme, "{{v}}");
  EXPECT_EQ(out.settings.proxy_url, "X");
  // Expansion returns a new request; the caller's copy keeps its placeholders and can be expanded
  // again later.
  EXPECT_EQ(r.url, "https://h/{{v}}");
}

TEST(TemplateDates, LiteralDatesBecomeRelative) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  // A date is replaced only when it stands alone: a neighbouring digit or the T of a timestamp
  // blocks it, while =, a comma or a non-ASCII letter does not. 2024-02-30 is no calendar date and
  // stays. Distance counts too: 30 days ahead is rewritten, but 2025-06-07, 400 days ahead, is
  // left literal.
  const Case cases[] = {
      {"from=2024-05-01", "from={{2daysago}}"},
      {"2024-05-03,2024-05-02,2024-05-04", "{{today}},{{yesterday}},{{tomorrow}}"},
      {"2024-06-02", "{{30daysafter}}"},
      {"2024-05-01T10:00", "2024-05-01T10:00"},
      {"12024-05-01", "12024-05-01"},
      {"2024-05-011", "2024-05-011"},
      {"2024-02-30", "2024-02-30"},
      {"2025-06-07", "2025-06-07"},
      {"\u00e42024-05-01\u00e4", "\u00e4{{2daysago}}\u00e4"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(relativize_literal_dates(c.text, fixed_now()), c.expected);
  }
}

} // namespace
