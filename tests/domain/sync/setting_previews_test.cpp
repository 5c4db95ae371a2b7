#include "domain/json/reader.h"
#include "domain/sync/setting_previews.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

JsonValue json(std::string_view text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : JsonValue();
}

TEST(SettingPreviews, PreviewsHideSecretsAndLongOrNestedValues) {
  struct Case {
    const char *value;
    const char *key;
    bool reveal;
    std::optional<std::string> preview;
  };
  const std::vector<Case> cases = {
      {R"("dark")", "theme", false, "dark"},
      {"true", "animations", false, "true"},
      {"12.5", "font_size", false, "12.5"},
      {R"("abc")", "github_Token", false, std::nullopt},
      {R"("abc")", "github_Token", true, "abc"},
      {R"("x")", "AuthMode", false, std::nullopt},
      {"null", "theme", true, std::nullopt},
      {"[1]", "list", true, std::nullopt},
      {R"({"a":1})", "obj", true, std::nullopt},
      {R"("ééééééééééééééééééééééééééééééééééééééé")", "t", false,
       "ééééééééééééééééééééééééééééééééééééééé"},
      {R"("12345678901234567890123456789012345678901")", "t", false, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sync_value_preview(json(c.value), c.key, c.reveal), c.preview) << c.value;
}

TEST(SettingPreviews, OnlyDifferingSettingsAreListedInKeyOrder) {
  const std::vector<SettingEntry> local{
      {"theme", json(R"("dark")")}, {"same", json("1")}, {"layout", json(R"({"a":1})")}};
  const std::vector<SettingEntry> remote{{"theme", json(R"("light")")},
                                         {"same", json("1")},
                                         {"layout", json(R"({"a":2})")},
                                         {"remote_only", json("5")}};
  EXPECT_EQ(changed_setting_previews({"remote_only", "same", "nowhere", "theme", "layout"}, local,
                                     remote, false),
            (std::vector<SettingDifference>{{"remote_only", std::nullopt, "5"},
                                            {"theme", "dark", "light"},
                                            {"layout", std::nullopt, std::nullopt}}));
}

// A hand-written settings file that says the same in other words is no difference.
TEST(SettingPreviews, ValuesEqualAsJsonAreTheSame) {
  struct Case {
    const char *local, *remote;
    bool same;
  } cases[] = {
      {"1.0", "1", true},
      {"1e2", "100", true},
      {"-0", "0", true},
      {"1.5", "1.50", true},
      {"1", "2", false},
      {R"({"a":1,"b":[1,{"c":true}]})", R"({"b":[1.0,{"c":true}],"a":1})", true},
      {R"({"a":1,"b":2})", R"({"a":1})", false},
      {R"([1,2])", R"([2,1])", false},
      {R"("1")", "1", false},
  };
  for (const auto &c : cases) {
    const std::vector<SettingEntry> local{{"k", json(c.local)}}, remote{{"k", json(c.remote)}};
    EXPECT_EQ(changed_setting_previews({"k"}, local, remote, false).empty(), c.same)
        << c.local << " against " << c.remote;
  }
}

} // namespace
