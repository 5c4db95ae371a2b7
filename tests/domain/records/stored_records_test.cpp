/*
 * Checks how stored records turn from JSON text into values and back, along with the format of
 * generated UUIDs. Most tests run a literal text through a reader, then compare the fields, the
 * rewritten text or the error. Errors are mostly matched by their opening words, so a position
 * that follows need not be spelled out. The cases pin where reading is lenient (defaults,
 * positional arrays, comments in themes) and where it must refuse. No test leaves state for
 * another, so they can run in any order.
 */
#include "domain/records/cookie_json.h"
#include "domain/records/linked_collection_json.h"
#include "domain/records/release_json.h"
#include "domain/records/sync_json.h"
#include "domain/records/theme_json.h"
#include "domain/uuid/uuid.h"

#include "support/json_text.h"
#include "support/uuid_text.h"

#include <gtest/gtest.h>

#include <set>

namespace selvor {
namespace {

using testing::compact;
using testing::error_text;
using testing::is_uuid_text;
using testing::read_text;

TEST(CookieRecordsJson, CookiesAndTheJarFile) {
  // Name, value, domain and path are enough. The other fields take the defaults written out below,
  // and an absent expiry is written as null, not left out.
  auto cookie = read_text<Cookie>(R"({"name":"a","value":"1","domain":"x.org","path":"/"})");
  ASSERT_TRUE(cookie);
  EXPECT_EQ(
      compact(*cookie),
      R"({"name":"a","value":"1","domain":"x.org","path":"/","host_only":false,"secure":false,)"
      R"("http_only":false,"same_site":"","expires_at":null,"created_at":0})");
  // A record may also come as an array, its elements taken in field order. Four elements cover the
  // required fields; three stop short of the path and are refused, although the message speaks of
  // all 10.
  EXPECT_TRUE(read_text<Cookie>(R"(["a","1","x.org","/"])"));
  EXPECT_TRUE(error_text<Cookie>(R"(["a","1","x.org"])")
                  .starts_with("invalid length 3, expected struct Cookie with 10 elements"));
  // Equality takes in the creation time too, so cookies that differ in nothing else are unequal.
  Cookie other = *cookie;
  other.created_at = 1;
  EXPECT_NE(other, *cookie);

  const std::string file =
      R"({"cookies":[{"name":"a","value":"1","domain":"d","path":"/","expires_at":1000},)"
      R"({"name":"b","value":"2","domain":"d","path":"/","expires_at":1001},)"
      R"({"name":"b","value":"3","domain":"d","path":"/"}]})";
  // The second argument is the current time, in the unit of expires_at. A cookie expiring at 1000
  // is already gone at 1000, while one expiring at 1001 stays, as does one with no expiry. The two
  // named "b" share domain and path yet both remain: loading drops the expired but does not merge
  // duplicates.
  const std::vector<Cookie> jar = load_cookie_jar(file, 1000).value();
  ASSERT_EQ(jar.size(), 2u);
  EXPECT_EQ(jar[0].value, "2");
  EXPECT_EQ(jar[1].value, "3");
  // A file without the cookies key is an empty jar. In the next text the outer array is the file
  // record in positional form and the inner one its empty cookie list.
  EXPECT_TRUE(load_cookie_jar("{}", 0).value().empty());
  EXPECT_TRUE(load_cookie_jar(R"([[]])", 0).value().empty());
  // One bad cookie fails the whole load instead of being skipped, here a creation time below zero.
  // A repeated cookies key is refused as well.
  EXPECT_FALSE(load_cookie_jar(
      R"({"cookies":[{"name":"a","value":"1","domain":"d","path":"/","created_at":-1}]})", 0));
  EXPECT_FALSE(load_cookie_jar(R"({"cookies":[],"cookies":[]})", 0));

  CookieJarFile written;
  written.cookies.push_back(*cookie);
  // The file is written indented by two spaces and ends with a line break, and reading it back
  // must give an equal record.
  const std::string text = write_cookie_jar_file(written);
  EXPECT_TRUE(text.starts_with("{\n  \"cookies\": [\n    {\n      \"name\": \"a\","));
  EXPECT_TRUE(text.ends_with("\n}\n"));
  EXPECT_EQ(*read_cookie_jar_file(text), written);
}

TEST(SyncRecordsJson, ScopeAndPasswordWrap) {
  EXPECT_EQ(*read_text<SyncScope>("{}"), SyncScope{});
  // A short array sets the leading fields and leaves the rest at their defaults: only history
  // changes here, and environments is false because that is its default.
  auto partial = read_text<SyncScope>("[false]");
  ASSERT_TRUE(partial);
  EXPECT_FALSE(partial->history);
  EXPECT_TRUE(partial->favorites);
  EXPECT_FALSE(partial->environments);
  EXPECT_TRUE(
      error_text<SyncScope>(R"({"environments":1})").starts_with("invalid type: integer `1`"));
  // The scope has five fields, so the sixth element is reported as trailing characters, not as a
  // wrong length.
  EXPECT_TRUE(
      error_text<SyncScope>("[true,true,true,true,true,true]").starts_with("trailing characters"));
  EXPECT_EQ(
      compact(SyncScope{}),
      R"({"history":true,"favorites":true,"collections":true,"environments":false,"settings":true})");

  // The keys stand in the order the writer uses, without spaces, so the text must come back
  // exactly the same. Reordering them here would break the comparison.
  const std::string wrap_text =
      R"({"kdf":"argon2id","m_cost":19456,"t_cost":2,"p_cost":1,"salt":"AAAAAAAAAAAAAAAAAAAAAA==","wrapped_key":"k"})";
  auto wrap = read_text<PasswordWrap>(wrap_text);
  ASSERT_TRUE(wrap);
  EXPECT_EQ(compact(*wrap), wrap_text);
  EXPECT_TRUE(
      error_text<PasswordWrap>(R"({"kdf":"a","m_cost":1,"t_cost":1,"p_cost":1,"wrapped_key":"k"})")
          .starts_with("missing field `salt`"));
  // 4294967296 is 2^32, one more than a u32 can hold. The text also lacks required fields, but the
  // bad number is reported first, because values are checked as they are read.
  EXPECT_TRUE(error_text<PasswordWrap>(R"({"kdf":"a","m_cost":4294967296})")
                  .starts_with("invalid value: integer `4294967296`, expected u32"));
}

TEST(LinkedCollectionsJson, ObjectAndArrayForms) {
  // Both forms may be mixed within one list.
  auto linked = read_text<std::vector<LinkedCollection>>(R"([{"id":"a","path":"/p"},["b","/q"]])");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->at(1), (LinkedCollection{"b", "/q"}));
  // Neither field has a default: the object form names the missing one, and the array form reports
  // the length it found.
  EXPECT_TRUE(error_text<LinkedCollection>(R"({"id":"a"})").starts_with("missing field `path`"));
  EXPECT_TRUE(
      error_text<LinkedCollection>(R"(["a"])")
          .starts_with("invalid length 1, expected struct LinkedCollection with 2 elements"));
}

TEST(ThemeFamilies, ReadRelaxedWithStylesAndColours) {
  // Theme text may hold comments and trailing commas, even after the closing brace. Themes in
  // array form are name, appearance, style. The odd values in the later themes must not make the
  // family fail.
  auto family = read_theme_family(R"({
    // built in
    "$schema": "x", "name": "Fam", "author": "me",
    "themes": [
      {"name": "Dark", "appearance": "dark", "style": {
        "background.appearance": "blurred",
        "editor.background": "#000", "editor.background": "#111111",
        "accents": ["#f00", 5, "#0f0"],
        "players": [{"cursor": null, "selection": "#fff"}, {"cursor": "#000"}],
        "syntax": {"keyword": {"color": "#123456", "font_style": null}},
        "nested": {"a": [1]},
      }},
      {"name": "Light", "appearance": {"light": null}},
      ["Pos", "light", {"background.appearance": null}],
      ["Odd", "light", {"background.appearance": "sideways", "border": "#000", "border": "#111"}],
      ["Num", "dark", {"background.appearance": 3}],
      ["Obj", "dark", {"background.appearance": {"mica_backdrop": null}}],
      ["Bad", "dark", {"background.appearance": {"blurred": 1}}],
    ],
  } // trailing comment)");
  ASSERT_TRUE(family) << family.error();
  ASSERT_EQ(family->themes.size(), 7u);
  const ThemeStyle &style = family->themes[0].style;
  EXPECT_EQ(family->themes[0].appearance, ThemeAppearance::dark);
  EXPECT_EQ(style.background_appearance, WindowBackground::blurred);
  // The key appears twice and the later colour wins. Six digits carry no alpha, so the colour is
  // opaque (0xff).
  EXPECT_EQ(theme_color_lookup(style.colors, "editor.background"),
            (ThemeColor{0x11, 0x11, 0x11, 0xff}));
  // The number 5 is not a colour, yet it keeps its place in the list, so the accents around it do
  // not shift.
  EXPECT_EQ(style.accents.size(), 3u);
  ASSERT_EQ(style.players.size(), 2u);
  EXPECT_FALSE(style.players[0].cursor);
  // An object under an unknown key is kept among the colours instead of failing the read.
  EXPECT_TRUE(style.colors.contains("nested"));
  const std::string_view keyword[] = {"keyword"};
  EXPECT_EQ(lookup_theme_syntax_color(keyword, style.syntax), (ThemeColor{0x12, 0x34, 0x56, 0xff}));
  // The appearance may be written as an object with the variant as its key and null as its value;
  // a missing style equals the default one.
  EXPECT_EQ(family->themes[1].appearance, ThemeAppearance::light);
  EXPECT_EQ(family->themes[1].style, ThemeStyle{});
  EXPECT_FALSE(family->themes[2].style.background_appearance);
  // A background outside the list is left unset, and a repeated colour keeps its later value.
  EXPECT_FALSE(family->themes[3].style.background_appearance);
  EXPECT_FALSE(family->themes[4].style.background_appearance);
  // The object form works for the background too, but only with null inside: {"blurred": 1} in the
  // last theme leaves it unset.
  EXPECT_EQ(family->themes[5].style.background_appearance, WindowBackground::mica_backdrop);
  EXPECT_FALSE(family->themes[6].style.background_appearance);
  // Three-digit colours double each digit, so #111 reads as 11 11 11, and it replaces the earlier
  // #000.
  EXPECT_EQ(theme_color_lookup(family->themes[3].style.colors, "border"),
            (ThemeColor{0x11, 0x11, 0x11, 0xff}));

  EXPECT_TRUE(read_theme_family(R"({"name":"F","themes":[]})"));
  struct Case {
    const char *text;
    const char *error;
  };
  // Columns count from 1 and point at the character where reading stopped: 12 is the closing brace
  // of the first text, 32 the second comma in [1,,]. One trailing comma is fine, two are not. With
  // accents given twice, a wrong type in the first is reported before the repeat is noticed.
  // Unlike colours, accents and background.appearance may not be repeated.
  const Case cases[] = {
      {R"({"name":"F"})", "missing field `themes` at line 1 column 12"},
      {R"({"name":"F","themes":[{"name":"T","appearance":"Dark"}]})",
       "unknown variant `Dark`, expected `light` or `dark` at line 1 column 53"},
      {R"({"name":"F","themes":[{"name":"T","appearance":"dark","style":{"accents":1,"accents":[]}}]})",
       "invalid type: integer `1`, expected a sequence"},
      {R"({"name":"F","themes":[{"name":"T","appearance":"dark","style":{"accents":[],"accents":[]}}]})",
       "duplicate field `accents`"},
      {R"({"name":"F","themes":[]} {})", "trailing characters at line 1 column 26"},
      {R"({"name":"F","themes":[],"x":[1,,]})", "expected value at line 1 column 32"},
      {R"({"name":"F","themes":[{"name":"T","appearance":null}]})", "expected value"},
      {R"({"name":"F","themes":[{"name":"T","appearance":{)", "EOF while parsing a value"},
      {R"({"name":"F","themes":[{"name":"T","appearance":{1:null}}]})",
       "invalid type: integer `1`, expected variant identifier"},
      {R"({"name":"F","themes":[{"name":"T","appearance":{}}]})", "expected value"},
      {R"({"name":"F","themes":[{"name":"T","appearance":{"Dark":null}}]})",
       "unknown variant `Dark`, expected `light` or `dark`"},
      {R"({"name":"F","themes":[["T","dark",{"background.appearance":"x","background.appearance":"x"}]]})",
       "duplicate field `background.appearance`"},
  };
  for (const Case &c : cases) {
    auto bad = read_theme_family(c.text);
    ASSERT_FALSE(bad) << c.text;
    EXPECT_TRUE(bad.error().message.starts_with(c.error)) << bad.error();
  }
}

TEST(ReleaseRecords, FeedShapesAndGalleryListing) {
  // This text fits both the selected release and the GitHub shape; the selected release must win.
  auto both = parse_release_response(R"({"url":"u","version":"1.2","tag_name":"v1","assets":[]})");
  ASSERT_TRUE(both);
  EXPECT_EQ(std::get<SelectedRelease>(*both), (SelectedRelease{"u", "1.2"}));
  auto github = parse_release_response(R"({"tag_name":"v1","assets":[]})");
  ASSERT_TRUE(github);
  EXPECT_EQ(std::get<GithubRelease>(*github).tag_name, "v1");
  auto list = parse_release_response(
      R"([{"tag_name":"v2","assets":[{"name":"a.zip","browser_download_url":"https://x","size":3}]}])");
  ASSERT_TRUE(list);
  EXPECT_EQ(std::get<std::vector<GithubRelease>>(*list)[0].assets[0].name, "a.zip");
  // A list fails as a whole when one entry lacks its tag name, and a release fails when an asset
  // lacks its download address. The error then names no field, since no shape matched.
  for (const char *refused : {R"([{"tag_name":"v2","assets":[]},{"assets":[]}])", "5",
                              R"({"tag_name":"v1","assets":[{"name":"a"}]})"})
    EXPECT_EQ(parse_release_response(refused).error().text(),
              "data did not match any variant of untagged enum ReleaseResponse")
        << refused;
  // Broken JSON keeps its own syntax error and position instead of the message about shapes.
  EXPECT_EQ(parse_release_response("{").error().text(),
            "EOF while parsing an object at line 1 column 1");

  // Unknown keys are ignored, a null description is unset, and a missing download count reads as
  // 0.
  auto listing = parse_gallery_listing(
      R"({"data":[{"id":"a","name":"A","version":"1","description":null}],"other":1})");
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->data[0].download_count, 0u);
  EXPECT_FALSE(listing->data[0].description);
  EXPECT_TRUE(
      parse_gallery_listing(R"({"data":[{"id":"a","name":"A","version":"1","download_count":-1}]})")
          .error()
          .text()
          .starts_with("invalid value: integer `-1`, expected u64"));
  EXPECT_TRUE(parse_gallery_listing("{}").error().text().starts_with("missing field `data`"));
  // A bare array of extensions is not a listing either.
  for (const char *bare : {"[]", R"([[{"id":"a","name":"A","version":"1"}]])"}) {
    // The second text would be a listing in the positional form other records accept; here it must
    // be refused.
    auto refused = parse_gallery_listing(bare);
    ASSERT_FALSE(refused) << bare;
    EXPECT_TRUE(refused.error().text().starts_with("missing field `data`"))
        << refused.error().text();
  }
}

TEST(Uuids, VersionSevenIsTimeOrderedAndVersionFourRandom) {
  // The time fills the first 48 bits, which are twelve hex digits: 0123456789ab becomes
  // 01234567-89ab, and the 7 after it is the version.
  const std::string a = uuid_v7_at(0x0123456789ab);
  EXPECT_TRUE(is_uuid_text(a));
  EXPECT_TRUE(a.starts_with("01234567-89ab-7"));
  // Index 19 is the first digit of the fourth group. Its top two bits are fixed at 10, which
  // leaves 8, 9, a or b.
  EXPECT_TRUE(std::string("89ab").find(a[19]) != std::string::npos);
  // The time leads the text, so comparing ids as strings orders them by time.
  EXPECT_LT(uuid_v7_at(1000), uuid_v7_at(1001));
  // Many of these ids may fall within one millisecond, so the digits after the time have to keep
  // them apart.
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i)
    seen.insert(uuid_v7());
  EXPECT_EQ(seen.size(), 100u);
  const std::string v4 = uuid_v4();
  EXPECT_TRUE(is_uuid_text(v4));
  EXPECT_EQ(v4[14], '4');
  EXPECT_TRUE(std::string("89ab").find(v4[19]) != std::string::npos);
  EXPECT_NE(uuid_v4(), v4);
  // The helper takes lower-case digits only, so the checks above also prove the case of the
  // generated ids.
  EXPECT_FALSE(is_uuid_text("01234567-89AB-7000-8000-000000000000"));
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

TEST(ValueForms, NumbersTextsListsAndMaps) {
  EXPECT_EQ(*read_text<std::uint32_t>("4294967295"), 4294967295u);
  EXPECT_EQ(*read_text<std::uint32_t>(" \t\r\n7 "), 7u);
  struct Case {
    std::string error;
    const char *expected;
  };
  // Nothing is converted between kinds: 1.0 is no integer despite its zero fraction, "5" is no
  // number and 0 is no boolean.
  const Case cases[] = {
      {error_text<std::uint32_t>("4294967296"),
       "invalid value: integer `4294967296`, expected u32"},
      {error_text<std::uint32_t>("-1"), "invalid value: integer `-1`, expected u32"},
      {error_text<std::uint32_t>("1.0"), "invalid type: floating point `1.0`, expected u32"},
      {error_text<std::uint32_t>("null"), "invalid type: null, expected u32"},
      {error_text<std::uint64_t>("\"5\""), "invalid type: string \"5\", expected u64"},
      {error_text<bool>("0"), "invalid type: integer `0`, expected a boolean"},
      {error_text<std::string>("[]"), "invalid type: sequence, expected a string"},
      {error_text<std::vector<std::string>>(R"(["a",1])"),
       "invalid type: integer `1`, expected a string"},
      {error_text<std::vector<std::string>>("{}"), "invalid type: map, expected a sequence"},
      {error_text<TextMap>(R"({"a":1})"), "invalid type: integer `1`, expected a string"},
      {error_text<TextMap>("[]"), "invalid type: sequence, expected a map"},
      {error_text<std::optional<float>>("\"wide\""), "invalid type: string \"wide\", expected f32"},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(c.error.starts_with(c.expected)) << c.error;

  // A repeated key in a plain text map is no error: b is 1, then 3, and 3 stays. The map is
  // written in key order, not in the order read.
  auto map = read_text<TextMap>(R"({"b":"1","a":"2","b":"3"})");
  ASSERT_TRUE(map);
  EXPECT_EQ(*map, (TextMap{{"a", "2"}, {"b", "3"}}));
  EXPECT_EQ(compact(*map), R"({"a":"2","b":"3"})");
  // An optional float takes whole numbers as well, and null means no value. 320.5 is exact in
  // binary, so comparing for equality is sound.
  EXPECT_EQ(*read_text<std::optional<float>>("320.5"), 320.5f);
  EXPECT_EQ(*read_text<std::optional<float>>("-3"), -3.0f);
  EXPECT_EQ(*read_text<std::optional<float>>("null"), std::nullopt);
}

} // namespace
} // namespace selvor
