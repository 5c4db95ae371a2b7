// Random and mutated URLs through the parser under the sanitizers: nothing may crash or hang,
// and a URL's serialisation must parse again to itself.
#include "domain/url/url.h"
#include "support/fuzz_inputs.h"

#include <gtest/gtest.h>

namespace selvor::url {
namespace {

// Each input is parsed twice, with and without a base, so a run makes up to 40000 first parses.
constexpr int inputs = 20000;

TEST(UrlFuzz, RandomAndMutatedUrlsParseToAFixedPoint) {
  std::vector<std::string> seeds;
  // Seeds are cut out of the raw fixture text without a JSON parser, so escapes stay as written.
  // That is good enough for material to mutate.
  for (const auto &text : support::fixture_texts(SELVOR_FIXTURES_DIR "/url", {".json"})) {
    for (std::size_t at = text.find("\"input\": \""); at != std::string::npos;
         at = text.find("\"input\": \"", at + 1)) {
      // The 10 skips the opening pattern itself. The end pattern needs a comma and a newline, so
      // an input that is the last member of its object gives no seed.
      const std::size_t start = at + 10, end = text.find("\",\n", start);
      if (end != std::string::npos)
        seeds.push_back(text.substr(start, end - start));
    }
  }
  // Without this, a moved fixture folder or a changed layout would quietly leave the fuzzer with
  // its fragments alone.
  ASSERT_FALSE(seeds.empty());
  support::FuzzInputs fuzz({"http://",   "https://", "file:///",     "ws:",    "mailto:",
                            "//",        "/",        "\\",           "..",     ".",
                            "%2e",       "%",        "%zz",          "%41",    "@",
                            ":",         ":65536",   ":8080",        "?",      "#",
                            "[",         "]",        "[::1]",        "[v1.x]", "xn--",
                            "xn--a",     "\xc3\xa9", "\xef\xbc\x8e", "0x7f.1", "256.256.256.256",
                            "1.2.3.4.5", " ",        "\t",           "\n",     "a",
                            "B",         "{{base}}", "user:pass@"},
                           std::move(seeds));
  const auto base = parse_url("https://user@example.com:8443/a/b/c?q=1#f");
  ASSERT_TRUE(base);
  int parsed = 0;
  for (int i = 0; i < inputs; ++i) {
    const std::string text = fuzz.next();
    // The cast gives both list items one pointer type, which a braced list in a range loop needs.
    for (const Url *against : {static_cast<const Url *>(nullptr), &*base}) {
      auto url = parse_url(text, against);
      if (!url)
        continue;
      ++parsed;
      const std::string href = url->href();
      // Reparsed without the base, since a serialised URL must be absolute and stand on its own.
      auto again = parse_url(href);
      ASSERT_TRUE(again) << text << " -> " << href << ": " << again.error();
      ASSERT_EQ(again->href(), href) << text;
    }
  }
  // Rejected inputs skip the checks above, so more than 2000 successful parses are required to
  // show that the loop tested something.
  EXPECT_GT(parsed, inputs / 10);
}

} // namespace
} // namespace selvor::url
