/*
 * Checks the dynamic variables, the names starting with $ that give a time or a random value. Both
 * sources of change are passed in: a captured time and a function that fills a buffer with random
 * bytes. With real random bytes the tests can only compare a value's form with a pattern, while
 * with fixed bytes they can expect an exact value at the ends of a range. The catalogue and the
 * word lists behind the values are checked as well.
 */
#include "domain/dynamic/dynamic_variables.h"
#include "domain/dynamic/word_lists.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using namespace selvor;

// 2025-03-07T14:05:09.123 UTC. The expected $timestamp, 1741356309, is this moment in whole
// seconds, so the date and the expectations below must change together.
CapturedTime fixed_now() {
  CapturedTime t;
  t.instant = std::chrono::sys_days{std::chrono::year{2025} / 3 / 7} + std::chrono::hours(14) +
              std::chrono::minutes(5) + std::chrono::seconds(9) + std::chrono::milliseconds(123);
  return t;
}

// Every draw gets the same four bytes, so r is that big-endian number.
RandomFill repeating(std::array<std::uint8_t, 4> word) {
  // The word is captured by value because the returned function outlives this call. Bytes repeat
  // every four, so longer draws such as the one for a GUID are filled as well.
  return [word](std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = word[i % 4];
    // True reports a successful draw. False would make the variable give no value.
    return true;
  };
}

// Turns a missing value into a visible text, so that a failure shows up in a comparison instead of
// as a read from an empty optional.
std::string value(std::string_view name, const RandomFill &random = system_random_fill) {
  return dynamic_variable_value(name, fixed_now(), random).value_or("<absent>");
}

TEST(DynamicCatalogue, HasEveryNameOnceAndNoShortWordList) {
  const auto catalogue = dynamic_variable_catalogue();
  // The exact count makes an added or lost name show up here, so it must be changed along with the
  // catalogue.
  ASSERT_EQ(catalogue.size(), 120u);
  std::set<std::string_view> names;
  for (const auto &entry : catalogue) {
    EXPECT_TRUE(entry.name.starts_with('$')) << entry.name;
    EXPECT_FALSE(entry.description.empty()) << entry.name;
    // The insertion reports false for a name that is already in the set, which finds duplicates.
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    // Ties the catalogue to the generator: a name that is listed but not implemented would give
    // "<absent>".
    EXPECT_NE(value(entry.name), "<absent>") << entry.name;
  }
  // A list given fewer entries than its size would hold empty texts.
  const auto no_empty = [](const auto &list, std::string_view list_name) {
    for (const auto &entry : list)
      EXPECT_FALSE(std::string_view(entry).empty()) << list_name;
  };
  using namespace selvor::words;
  no_empty(first_names, "first"), no_empty(last_names, "last"), no_empty(job_areas, "areas");
  no_empty(job_descriptors, "descriptors"), no_empty(job_types, "types");
  no_empty(language_codes, "languages"), no_empty(cities, "cities");
  no_empty(colour_names, "colours"), no_empty(departments, "departments");
  no_empty(product_adjectives, "adjectives"), no_empty(products, "products");
  no_empty(catch_phrase_adjectives, "cpa"), no_empty(catch_phrase_descriptors, "cpd");
  no_empty(catch_phrase_nouns, "cpn"), no_empty(bs_adjectives, "bsa");
  no_empty(bs_buzzwords, "bsb"), no_empty(bs_nouns, "bsn"), no_empty(database_types, "dbt");
  no_empty(tech_abbreviations, "abbr"), no_empty(tech_nouns, "nouns");
  no_empty(directories, "dirs"), no_empty(file_extensions, "ext");
  no_empty(mime_types, "mime"), no_empty(general_words, "words"), no_empty(lorem_words, "lorem");
  for (const auto &c : countries)
    EXPECT_EQ(c.code.size(), 2u);
  for (const auto &c : currencies)
    EXPECT_EQ(c.code.size(), 3u);
  // The lorem patterns further down allow only the letters a to z within words, so an entry with
  // an accent, a capital or a hyphen would make them fail now and then.
  for (const auto word : lorem_words) {
    EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos);
  }
}

TEST(DynamicValues, EachHasItsDocumentedForm) {
  struct Case {
    std::string_view name;
    const char *pattern;
  };
  // Patterns must match the whole value. Dates depend on the fixed time: a recent one falls on 6
  // or 7 March 2025, and a past one in 2024 or 2025. In a GUID the third group starts with the
  // version digit 4 and the fourth with 8, 9, a or b.
  const Case cases[] = {
      {"$timestamp", "1741356309"},
      {"$isoTimestamp", R"(2025-03-07T14:05:09\.123Z)"},
      {"$randomDatePast", R"(20(24|25)-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"},
      {"$randomDateRecent", R"(2025-03-0[67]T\d\d:\d\d:\d\d\.\d{3}Z)"},
      {"$guid", "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"},
      {"$randomNanoId", "[A-Za-z0-9_-]{21}"},
      {"$randomInt", R"(\d{1,4})"},
      {"$randomBoolean", "true|false"},
      {"$randomAlphaNumeric", "[a-z0-9]"},
      {"$randomFullName", "[A-Z][a-z]+ [A-Z][a-z]+"},
      {"$randomJobTitle", R"(\S+ \S+ \S+)"},
      {"$randomPhoneNumber", R"(\d{3}-\d{3}-\d{4})"},
      {"$randomPhoneNumberExt", R"(\d{1,2}-\d{3}-\d{3}-\d{4})"},
      {"$randomStreetAddress", R"(\d{1,4} [A-Z][a-z]+ [A-Z][a-z]+)"},
      {"$randomLatitude", R"(-?\d{1,2}\.\d{4})"},
      {"$randomLongitude", R"(-?\d{1,3}\.\d{4})"},
      {"$randomImageUrl", R"(https://[a-z.]+/seed/[a-z0-9]{8}/640/480)"},
      {"$randomCatsImage", R"(https://[a-z.]+/seed/cats-\d+/640/480)"},
      {"$randomAvatarImage", R"(https://[a-z.]+/u/\d+)"},
      {"$randomImageDataUri",
       R"(data:image/svg\+xml;charset=UTF-8,%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww\.w3\.org%2F2000%2Fsvg%22.*fill%3D%22%23[0-9a-f]{6}%22.*640x480%3C%2Ftext%3E%3C%2Fsvg%3E)"},
      {"$randomBankAccount", R"(\d{8})"},
      {"$randomCreditCardMask", R"(\d{4})"},
      {"$randomBankAccountBic", "[A-Z]{4}[A-Z]{2}[A-Z2-9]{2}"},
      {"$randomBitcoin", "[13][1-9A-HJ-NP-Za-km-z]{25,32}"},
      {"$randomPrice", R"(\d{1,4}\.\d\d)"},
      {"$randomPhrase", R"(We need to .+ the .+!)"},
      {"$randomEmail", R"([a-z.]+@[a-z]+\.(com|net|org|io|test))"},
      {"$randomExampleEmail", R"([a-z.]+@example\.(com|net|org))"},
      {"$randomUserName", R"([a-z]+(\.[a-z]+|_[a-z]+\d{1,2}|\d{1,3}))"},
      {"$randomProtocol", "https?"},
      {"$randomUrl", R"(https://[a-z]+\.[a-z]+)"},
      {"$randomIP", R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})"},
      {"$randomIPV6", "([0-9a-f]{4}:){7}[0-9a-f]{4}"},
      {"$randomMACAddress", "([0-9a-f]{2}:){5}[0-9a-f]{2}"},
      {"$randomHexColor", "#[0-9a-f]{6}"},
      {"$randomPassword", "[A-Za-z0-9]{15}"},
      {"$randomUserAgent", R"(Mozilla/5\.0 \(.+\) .+)"},
      {"$randomFilePath", R"(/[A-Za-z/]+/[a-z]+_[a-z]+\.[a-z0-9]+)"},
      {"$randomSemver", R"(\d\.\d\.\d)"},
      {"$randomWords", R"([a-z]+( [a-z]+){1,4})"},
      {"$randomLoremSentence", R"([A-Z][a-z]*( [a-z]+){3,9}\.)"},
      {"$randomLoremSlug", "[a-z]+(-[a-z]+){2,4}"},
      {"$randomLoremParagraphs", R"([^\n]+\n[^\n]+\n[^\n]+)"},
  };
  for (const auto &c : cases) {
    const std::regex pattern(c.pattern);
    // The values are random, so one round could miss a rare bad form. Ten rounds make that less
    // likely but do not rule it out, which is why the message prints the value that failed.
    for (int round = 0; round < 10; ++round) {
      const std::string v = value(c.name);
      EXPECT_TRUE(std::regex_match(v, pattern)) << c.name << ": " << v;
    }
  }
}

TEST(DynamicValues, BoundsFromKnownDraws) {
  // Zero gives the low end of a range or the first entry of a list. The other words are chosen to
  // land on the upper end or on a known step.
  const auto zero = repeating({0, 0, 0, 0});
  const auto five = repeating({0, 0, 0, 5});
  const auto top = repeating({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(value("$randomInt", zero), "0");
  // 0x03E8 is 1000, and 1000 comes back, so the upper end belongs to the range.
  EXPECT_EQ(value("$randomInt", repeating({0, 0, 0x03, 0xE8})), "1000");
  EXPECT_EQ(value("$randomPrice", five), "0.05");
  // Prices are drawn in hundredths: 0x000186A0 is 100000, which gives 1000.00, just as 5 gives
  // 0.05 above.
  EXPECT_EQ(value("$randomPrice", repeating({0, 1, 0x86, 0xA0})), "1000.00");
  EXPECT_EQ(value("$randomLatitude", zero), "-90.0000");
  // Degrees are drawn in ten-thousandths from the low end: 0x001B7740 is 1800000, or 180 degrees.
  // From -90 that leads to 90.0000, and from -180 in the next line to zero, which must be printed
  // without a minus sign.
  EXPECT_EQ(value("$randomLatitude", repeating({0, 0x1B, 0x77, 0x40})), "90.0000");
  EXPECT_EQ(value("$randomLongitude", repeating({0, 0x1B, 0x77, 0x40})), "0.0000");
  // The version and variant bits are set over the drawn bytes. With zeros the two digits become 4
  // and 8, and with all bits set they become 4 and b.
  EXPECT_EQ(value("$guid", zero), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(value("$guid", top), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(value("$randomBoolean", zero), "true");
  EXPECT_EQ(value("$randomBoolean", five), "false");
  // The leading part starts at 1, so a zero draw does not give a zero there.
  EXPECT_EQ(value("$randomPhoneNumberExt", zero), "1-000-000-0000");
  EXPECT_EQ(value("$randomWeekday", zero), "Monday");
  EXPECT_EQ(value("$randomMonth", repeating({0, 0, 0, 11})), "December");
  // Even the smallest draw lies one millisecond before the captured time, .122 against .123, so
  // the value is in the past.
  EXPECT_EQ(value("$randomDateRecent", zero), "2025-03-07T14:05:09.122Z");
  EXPECT_EQ(value("$randomCompanyName", zero), "Adams Inc");
  EXPECT_EQ(value("$randomUserName", zero), "aaliyah.adams");
  // The shortest address: a leading 1 and 25 further characters, each the first of the alphabet,
  // which is also 1.
  EXPECT_EQ(value("$randomBitcoin", zero), "1" + std::string(25, '1'));
}

// The standard check of an IBAN: move the first four characters to the end, read letters as the
// numbers 10 to 35, and the whole number must leave 1 when divided by 97. Many rounds are run
// because a wrong checksum can still be right by chance about once in 97 times.
TEST(DynamicValues, IbanPassesMod97) {
  for (int round = 0; round < 200; ++round) {
    const std::string iban = value("$randomBankAccountIban");
    // Needed before the next line, since substr throws when its start lies beyond the end of the
    // text.
    ASSERT_GE(iban.size(), 4u);
    const std::string rearranged = iban.substr(4) + iban.substr(0, 4);
    unsigned remainder = 0;
    // The number is far too long for an integer, so the remainder is carried from character to
    // character. A letter fills two decimal places and so multiplies by 100: remainder 3 followed
    // by B, which is 11, gives 311 % 97 = 20.
    for (const char c : rearranged) {
      remainder = c >= 'A' ? (remainder * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97
                           : (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    }
    EXPECT_EQ(remainder, 1u) << iban;
  }
}

// A failed draw must give no value at all, since a value made from unfilled bytes would look
// random without being so. Names are case-sensitive, so $GUID is unknown.
TEST(DynamicValues, FailedDrawOrUnknownNameGivesNothing) {
  const RandomFill failing = [](std::span<std::uint8_t>) { return false; };
  EXPECT_FALSE(dynamic_variable_value("$guid", fixed_now(), failing));
  EXPECT_FALSE(dynamic_variable_value("$randomFullName", fixed_now(), failing));
  EXPECT_FALSE(dynamic_variable_value("$GUID", fixed_now(), system_random_fill));
  // Values that draw nothing do not fail.
  EXPECT_TRUE(dynamic_variable_value("$timestamp", fixed_now(), failing));
}

} // namespace
