/*
 * Pins how a release query becomes a feed address, how tags and response bodies are tidied into
 * short text, and how an HTTP status with a body becomes an update, no update or an error. The
 * steps meet in read_release_answer, whose expected results show both the stripped tag and the
 * 200-character cut of an error body. Cases are literal tables, so no request is sent.
 */
#include "domain/update/release_feed.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// The first query field is a full address that wins over the repository in the second, and a blank
// one counts as unset. An empty repository still counts as set, hence "repos//releases". Preview
// asks for a page of 30 because GitHub's latest endpoint leaves pre-releases out. An override is
// used as written, leading space included, and its existing "?" makes the asset parameters join
// with "&".
TEST(ReleaseFeed, QueryAddressByVariableAndChannel) {
  struct Case {
    ReleaseQuery query;
    const char *address;
  } cases[] = {
      {{std::nullopt, std::nullopt, "stable"},
       "https://releases.selvor.app/releases/stable/latest/asset"
       "?asset=selvor-linux-x86_64.tar.gz&os=linux&arch=x86_64"},
      {{" \t ", std::nullopt, "preview"},
       "https://releases.selvor.app/releases/preview/latest/asset"
       "?asset=selvor-linux-x86_64.tar.gz&os=linux&arch=x86_64"},
      {{"  ", "me/tool", "stable"},
       "https://api.github.com/repos/me/tool/releases/latest"
       "?asset=selvor-linux-x86_64.tar.gz&os=linux&arch=x86_64"},
      {{std::nullopt, "me/tool", "preview"},
       "https://api.github.com/repos/me/tool/releases?per_page=30"
       "&asset=selvor-linux-x86_64.tar.gz&os=linux&arch=x86_64"},
      {{std::nullopt, "", "stable"},
       "https://api.github.com/repos//releases/latest"
       "?asset=selvor-linux-x86_64.tar.gz&os=linux&arch=x86_64"},
      {{" http://127.0.0.1:9/feed?x=1", "me/tool", "stable"},
       " http://127.0.0.1:9/feed?x=1&asset=selvor-linux-x86_64.tar.gz&os=linux&arch=x86_64"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(release_query_address(c.query), c.address);
}

// One leading "v" and a "-pre" ending are removed, once each: "vv1.4.0" keeps its second "v", and
// "v-pre" shrinks to nothing.
TEST(ReleaseFeed, TagsAndSnippets) {
  struct Tag {
    const char *tag, *text;
  } tags[] = {{"v1.4.0-pre", "1.4.0"}, {"1.4.0", "1.4.0"}, {"vv1.4.0", "v1.4.0"},
              {"v-pre", ""},           {"1.2-pre", "1.2"}, {"v1.4.0", "1.4.0"}};
  for (const auto &t : tags)
    EXPECT_EQ(normalize_release_tag(t.tag), t.text) << t.tag;

  // The ends are trimmed, and each inner line break character becomes its own space, so "\r\n"
  // leaves two.
  EXPECT_EQ(text_snippet("  a\r\nb\n "), "a  b");
  // 150 x, a newline and 100 y make 251 characters. The cut at 200 keeps 150 + 1 + 49, and the
  // ellipsis comes on top of the 200.
  std::string long_text(150, 'x');
  long_text += "\n" + std::string(100, 'y');
  EXPECT_EQ(text_snippet(long_text), std::string(150, 'x') + " " + std::string(49, 'y') + "…");
  // Exactly 200 characters is still within the limit, so no ellipsis is added.
  EXPECT_EQ(text_snippet(std::string(200, 'x')), std::string(200, 'x'));
  // "é" takes two bytes in UTF-8, so 201 of them are 402 bytes. Keeping 200 whole letters shows
  // that the limit counts characters, not bytes, and cannot split one.
  std::string wide;
  for (int i = 0; i < 201; ++i)
    wide += "é";
  std::string first;
  for (int i = 0; i < 200; ++i)
    first += "é";
  EXPECT_EQ(text_snippet(wide), first + "…");
}

// A body may be a selected release (object or two-item array), a single release with assets, or a
// list of those. Preview takes 1.5.0 over the later 1.9.0 because list order decides, and passes
// over v2.0.0 for lacking "-pre". One malformed list entry fails the whole answer, even beside a
// good release.
TEST(ReleaseFeed, AnswersBecomeAnUpdateNoneOrAnError) {
  const SemanticVersion installed = *parse_semantic_version("1.3.0");
  const std::string asset =
      R"({"name":"selvor-linux-x86_64.tar.gz","browser_download_url":"https://d/x"})";
  const std::string other = R"({"name":"other.zip","browser_download_url":"https://d/o"})";
  // The assets argument is pasted between the brackets as is, so several assets must already be
  // joined with commas.
  auto release = [&](const std::string &tag, const std::string &assets) {
    return R"({"tag_name":")" + tag + R"(","draft":false,"assets":[)" + assets + "]}";
  };
  // At 313 characters this is over the snippet limit, so the 503 case expects its first 200 and an
  // ellipsis.
  const std::string page = "<html>" + std::string(300, 'z') + "</html>";
  struct Case {
    const char *name;
    std::uint16_t status;
    std::string body;
    const char *channel;
    // "none", "update <version> <url>" or "error: <message>"
    std::string outcome;
  } cases[] = {
      {"404 is no release", 404, "not here", "stable", "none"},
      {"503 with a long page", 503, page, "stable",
       "error: release service answered 503 Service Unavailable: " + page.substr(0, 200) + "…"},
      {"a code without a phrase stands alone", 599, "busy", "stable",
       "error: release service answered 599: busy"},
      {"selected release", 200, R"({"version":"1.4.0","url":"https://d/a"})", "stable",
       "update 1.4.0 https://d/a selvor-linux-x86_64.tar.gz"},
      {"selected release as an array", 200, R"(["v1.4.0","https://d/a"])", "preview",
       "update 1.4.0 https://d/a selvor-linux-x86_64.tar.gz"},
      {"selected release equal", 200, R"({"version":"1.3.0","url":"https://d/a"})", "stable",
       "none"},
      {"selected release older", 200, R"({"version":"1.2.9","url":"https://d/a"})", "stable",
       "none"},
      {"pre-release of the installed version is older", 200,
       R"({"version":"1.3.0-rc.1","url":"https://d/a"})", "stable", "none"},
      {"one stable release", 200, release("v1.4.0", other + "," + asset), "stable",
       "update 1.4.0 https://d/x selvor-linux-x86_64.tar.gz"},
      {"stable refuses -pre", 200, release("v1.4.0-pre", asset), "stable", "none"},
      {"dev takes nothing", 200, release("v1.4.0", asset), "dev", "none"},
      {"preview picks the first -pre in list order", 200,
       "[" + release("v2.0.0", asset) + "," + release("v1.5.0-pre", asset) + "," +
           release("v1.9.0-pre", asset) + "]",
       "preview", "update 1.5.0 https://d/x selvor-linux-x86_64.tar.gz"},
      {"two leading v", 200, release("vv1.4.0", asset), "stable",
       "update 1.4.0 https://d/x selvor-linux-x86_64.tar.gz"},
      {"missing asset", 200, release("v1.4.0", other), "stable",
       "error: release 1.4.0 has no selvor-linux-x86_64.tar.gz asset"},
      {"empty list", 200, "[]", "preview", "none"},
      {"bad version", 200, release("v1.4", asset), "stable",
       "error: invalid release version 1.4: unexpected end of input while parsing patch version "
       "number"},
      {"field given twice", 200, R"({"version":"1.4.0","version":"1.5.0","url":"u"})", "stable",
       "error: invalid release response: data did not match any variant of untagged enum "
       "ReleaseResponse"},
      {"one release of the list without its tag", 200,
       "[" + release("v1.4.0", asset) + R"(,{"assets":[]}])", "stable",
       "error: invalid release response: data did not match any variant of untagged enum "
       "ReleaseResponse"},
      {"not json", 200, "<html>", "stable", "error: invalid release response: "},
  };
  // The result has two layers: a failed outer value is an error, while a successful one holding an
  // empty inner value means there is nothing to install. The outer layer must be tested first.
  for (const auto &c : cases) {
    auto got = read_release_answer(c.status, c.body, c.channel, installed);
    std::string text;
    if (!got)
      text = "error: " + got.error().message;
    else if (!*got)
      text = "none";
    else
      text = "update " + (*got)->version.text() + " " + (*got)->url + " " + (*got)->asset_name;
    // An expected text ending in ": " is matched as a prefix, which leaves the JSON parser's own
    // wording after it unpinned.
    if (c.outcome.ends_with(": "))
      EXPECT_TRUE(text.starts_with(c.outcome)) << c.name << ": " << text;
    else
      EXPECT_EQ(text, c.outcome) << c.name;
  }
}

} // namespace
} // namespace selvor
