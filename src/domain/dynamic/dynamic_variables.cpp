/*
 * Produces the values of the `$...` placeholders. A fixed table links each name to a description
 * and a generator, and both the public catalogue and the lookup are made from that table. A
 * request finds its entry, gives the generator a Draw over the caller's random source and the
 * captured time, and returns the text only if no draw failed. Generators do not check for failure
 * themselves: Draw hands them zeros and remembers it. Time-based values come from the captured
 * instant, so placeholders expanded with the same one agree.
 */
#include "domain/dynamic/dynamic_variables.h"

#include "domain/dynamic/word_lists.h"
#include "domain/text/ascii.h"

#include <date/date.h>
#include <fmt/format.h>

#include <array>

namespace selvor {

namespace {

using namespace std::chrono;
namespace w = words;

constexpr std::string_view upper_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view lower_alnum = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view digits = "0123456789";

// Every number comes from its own draw; one failed draw spoils the whole value.
class Draw {
public:
  // Keeps a reference to the caller's function, which therefore has to outlive this object.
  explicit Draw(const RandomFill &fill) : fill_(fill) {}

  // Joins four bytes with the first as the highest: 00 00 01 02 gives 258. After a failure it
  // returns 0, so a generator can carry on with a valid index and the result is discarded at the
  // end.
  std::uint32_t r() {
    std::array<std::uint8_t, 4> b{};
    if (!take(b))
      return 0;
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
  }
  // Eight bytes, highest first, for ranges that 32 bits cannot cover, such as the 31536000000
  // milliseconds of the past and future dates.
  std::uint64_t q() {
    std::array<std::uint8_t, 8> b{};
    if (!take(b))
      return 0;
    std::uint64_t v = 0;
    for (const auto x : b)
      v = (v << 8) | x;
    return v;
  }
  // The remainder keeps the index within the list, which must have at least one element since N is
  // the divisor.
  template <typename T, std::size_t N> const T &pick(const std::array<T, N> &list) {
    return list[r() % N];
  }
  // An empty alphabet would divide by zero, so callers have to pass at least one character.
  char pick_char(std::string_view alphabet) { return alphabet[r() % alphabet.size()]; }
  // Takes a separate four-byte draw for each character. A length of zero or less gives an empty
  // string and draws nothing.
  std::string chars(std::string_view alphabet, int k) {
    std::string out;
    for (int i = 0; i < k; ++i)
      out += pick_char(alphabet);
    return out;
  }
  // The span comes back whether or not the fill worked, so only ok() tells if its bytes are
  // random.
  std::span<std::uint8_t> bytes(std::span<std::uint8_t> out) {
    take(out);
    return out;
  }
  bool ok() const { return ok_; }

private:
  // Failure sticks: once a fill has failed, the source is not called again, and a later success
  // cannot hide the earlier gap.
  bool take(std::span<std::uint8_t> out) {
    if (ok_ && !fill_(out))
      ok_ = false;
    return ok_;
  }
  const RandomFill &fill_;
  bool ok_ = true;
};

using Generator = std::string (*)(Draw &, const CapturedTime &);

std::string s(std::string_view v) { return std::string(v); }

// Fills 16 bytes in one draw, then overwrites the bits that mark the UUID's version and variant.
std::string uuid_v4(Draw &d) {
  std::array<std::uint8_t, 16> b{};
  d.bytes(b);
  // Keeps the low four bits and sets the high four to 4, the version: FF becomes 4F and 00 becomes
  // 40.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  // Keeps the low six bits and sets the top two to binary 10, the variant: FF becomes BF and 00
  // becomes 80, so this group starts with 8, 9, a or b.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  std::string out;
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    append_hex_byte(out, b[i]);
  }
  return out;
}

// The parts are drawn into named variables first because C++ does not fix the order in which
// operands of + are evaluated. With one draw left in the final expression, the same random bytes
// give the same number on each compiler. Other generators here that join several draws do
// likewise.
std::string phone_number(Draw &d) {
  std::string a = d.chars(digits, 3);
  std::string b = d.chars(digits, 3);
  return a + "-" + b + "-" + d.chars(digits, 4);
}

std::string street_name(Draw &d) {
  std::string word = s(d.pick(w::street_words));
  return word + " " + s(d.pick(w::street_kinds));
}

// Works in ten-thousandths of a degree to avoid floating point. For a bound of 90, the remainder
// by 1800001 gives 0 to 1800000, and subtracting 900000 gives -900000 to 900000, so both ends,
// -90.0000 and 90.0000, can occur.
std::string coordinate(Draw &d, std::int64_t bound) {
  const std::int64_t f =
      static_cast<std::int64_t>(d.r() % static_cast<std::uint32_t>(bound * 20000 + 1)) -
      bound * 10000;
  const std::int64_t a = f < 0 ? -f : f;
  // The sign is printed apart from the number because the integer division loses it for small
  // values: -5 has a whole part of 0 and must come out as "-0.0005".
  return fmt::format("{}{}.{:04}", f < 0 ? "-" : "", a / 10000, a % 10000);
}

// The number from 0 to 999999 is part of the seed in the URL, so repeated calls ask for different
// pictures.
std::string category_image(Draw &d, std::string_view category) {
  return fmt::format("https://picsum.photos/seed/{}-{}/640/480", category, d.r() % 1000000);
}

// Builds a small SVG with a random fill colour and its size as text, then percent-encodes it for
// use inside a data URI.
std::string image_data_uri(Draw &d) {
  const std::string colour = d.chars(hex_digits_lower, 6);
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" baseProfile=\"full\" "
      "width=\"640\" height=\"480\"><rect width=\"100%\" height=\"100%\" fill=\"#" +
      colour +
      "\"/><text x=\"320\" y=\"240\" font-size=\"20\" alignment-baseline=\"middle\" "
      "text-anchor=\"middle\" fill=\"white\">640x480</text></svg>";
  std::string out = "data:image/svg+xml;charset=UTF-8,";
  // Goes through the source once and appends to a separate string, so the percent signs it adds
  // are not encoded again. The switch covers the characters this SVG uses that need escaping; if
  // the markup gains another one, it needs a case here. The percent sign in width="100%" becomes
  // %25, for instance.
  for (const char c : svg) {
    switch (c) {
    case '<':
      out += "%3C";
      break;
    case '>':
      out += "%3E";
      break;
    case '"':
      out += "%22";
      break;
    case '=':
      out += "%3D";
      break;
    case ' ':
      out += "%20";
      break;
    case '/':
      out += "%2F";
      break;
    case ':':
      out += "%3A";
      break;
    case '%':
      out += "%25";
      break;
    case '#':
      out += "%23";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Draws the account part first and then computes the two check digits that make the whole number
// valid under the mod 97 rule.
std::string iban(Draw &d) {
  const auto &country = d.pick(w::iban_countries);
  std::string bban = d.chars(upper_letters, country.letters) + d.chars(digits, country.digits);
  // For the calculation, the country code moves behind the account part and "00" stands where the
  // check digits will be.
  const std::string rearranged = bban + std::string(country.code) + "00";
  // The number is too long for an integer, so only its remainder is carried from one character to
  // the next. It stays below 97, so the largest intermediate value, 96 * 100 + 35, fits easily.
  unsigned remainder = 0;
  for (const char c : rearranged) {
    // A letter counts as two decimal digits, A as 10 up to Z as 35, hence the factor 100. With a
    // remainder of 5, the letter B gives 511, which leaves 26.
    if (c >= 'A' && c <= 'Z') {
      const unsigned v = static_cast<unsigned>(c - 'A' + 10);
      remainder = (remainder * 100 + v) % 97;
    } else {
      remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    }
  }
  // The remainder is 0 to 96, so the check value is 2 to 98 and is padded to two digits: a
  // remainder of 95 gives "03".
  return fmt::format("{}{:02}{}", country.code, 98 - remainder, bban);
}

// The form is drawn before the names, and each form takes only the names it needs, so the number
// of draws differs between them. The same last name can come up twice.
std::string company_name(Draw &d) {
  switch (d.r() % 3) {
  case 0: {
    std::string name = s(d.pick(w::last_names));
    return name + " " + s(d.pick(w::company_suffixes));
  }
  case 1: {
    std::string a = s(d.pick(w::last_names));
    return a + "-" + s(d.pick(w::last_names));
  }
  default: {
    std::string a = s(d.pick(w::last_names));
    std::string b = s(d.pick(w::last_names));
    return a + ", " + b + " and " + s(d.pick(w::last_names));
  }
  }
}

// Both names are drawn before the form is chosen, so the last form uses up a draw for a last name
// it does not show. The numbers are not padded: 7 is appended as "7".
std::string user_name(Draw &d) {
  const std::string first = ascii_lower(d.pick(w::first_names));
  const std::string last = ascii_lower(d.pick(w::last_names));
  switch (d.r() % 3) {
  case 0:
    return first + "." + last;
  case 1:
    return fmt::format("{}_{}{}", first, last, d.r() % 100);
  default:
    return fmt::format("{}{}", first, d.r() % 1000);
  }
}

// The platform is picked independently of the browser, so any pairing in the list can occur.
std::string user_agent(Draw &d) {
  const std::string_view platform = d.pick(w::user_agent_platforms);
  // Gives 100 to 130, used as the version in the first two forms. The third draws its own version,
  // 14 to 18 with a minor part of 0 to 6, and leaves this one unused.
  const unsigned m = d.r() % 31 + 100;
  switch (d.r() % 3) {
  case 0: {
    const unsigned build = d.r() % 6000 + 1000;
    const unsigned patch = d.r() % 200;
    return fmt::format("Mozilla/5.0 ({}) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/{}.0.{}.{} "
                       "Safari/537.36",
                       platform, m, build, patch);
  }
  case 1:
    // The same number goes in both places so that the rv part agrees with the Firefox version.
    return fmt::format("Mozilla/5.0 ({}; rv:{}.0) Gecko/20100101 Firefox/{}.0", platform, m, m);
  default: {
    const unsigned major = d.r() % 5 + 14;
    const unsigned minor = d.r() % 7;
    return fmt::format("Mozilla/5.0 ({}) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/{}.{} "
                       "Safari/605.1.15",
                       platform, major, minor);
  }
  }
}

// Separators stand only between words, and a count of 0 gives an empty string. Where a caller
// passes a random count, that draw happens before the first word is picked, because arguments are
// evaluated before the call.
std::string joined_words(Draw &d, const auto &list, unsigned count, std::string_view sep) {
  std::string out;
  for (unsigned i = 0; i < count; ++i) {
    if (i > 0)
      out += sep;
    out += d.pick(list);
  }
  return out;
}

std::string lorem_sentence(Draw &d) {
  // The remainder by 7 plus 4 gives 4 to 10 words.
  std::string out = joined_words(d, w::lorem_words, d.r() % 7 + 4, " ");
  // Capitalises the first letter by the fixed ASCII distance of 32, so 'l' (108) becomes 'L' (76).
  // Anything but a lower-case ASCII letter stays as it is.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 32);
  return out + ".";
}

// Never makes more than six sentences, whatever the count. The callers in the table ask for one to
// six, so the limit does not shorten their output.
std::string sentences(Draw &d, unsigned count, std::string_view sep) {
  std::string out;
  for (unsigned i = 0; i < count && i < 6; ++i) {
    if (i > 0)
      out += sep;
    out += lorem_sentence(d);
  }
  return out;
}

// A negative delta gives a time before the captured instant and a positive one a time after it.
std::string dated(const CapturedTime &now, std::int64_t delta_ms) {
  return iso_timestamp_ms(now.instant + milliseconds(delta_ms));
}

// Leading zeros are kept and nothing is shortened: 8 groups of 4 make a 39-character IPv6 address,
// and 6 groups of 2 make a 17-character MAC address.
std::string hex_groups(Draw &d, int groups, int width) {
  std::string out;
  for (int i = 0; i < groups; ++i) {
    if (i > 0)
      out += ':';
    out += d.chars(hex_digits_lower, width);
  }
  return out;
}

std::string ipv4(Draw &d) {
  // Declarators in one declaration are initialised from left to right, so these draws have a fixed
  // order; the fourth follows in the call below.
  const unsigned a = d.r() % 256, b = d.r() % 256, c = d.r() % 256;
  return fmt::format("{}.{}.{}.{}", a, b, c, d.r() % 256);
}

std::string domain_name(Draw &d) {
  std::string word = s(d.pick(w::domain_words));
  return word + "." + s(d.pick(w::domain_suffixes));
}

// The flag chooses the list of extensions. Only the chosen list is drawn from, so either way the
// name takes three draws.
std::string file_name(Draw &d, bool common) {
  std::string a = s(d.pick(w::file_words));
  std::string b = s(d.pick(w::file_words));
  return a + "_" + b + "." +
         s(common ? d.pick(w::common_file_extensions) : d.pick(w::file_extensions));
}

// One row of the table. The generator is a plain function pointer, so it can hold no state and
// gets what it needs as arguments.
struct Entry {
  std::string_view name;
  std::string_view description;
  Generator generate;
};

// Each generator is a captureless lambda; the macro keeps the table one row per name.
#define GEN(...)                                                                                   \
  [](Draw &d, const CapturedTime &now) -> std::string {                                            \
    (void)d;                                                                                       \
    (void)now;                                                                                     \
    __VA_ARGS__                                                                                    \
  }

// Names are matched with their leading `$`, and the order of the rows is the order of the
// catalogue. Ranges are remainders plus an offset. The past and future dates use 1 to 31536000000
// milliseconds, which is 365 days, and the added 1 keeps them from equalling the captured instant.
// Prices are drawn in cents from 0 to 100000, so 7 prints as "0.07" and 12345 as "123.45". A
// Bitcoin address is a leading 1 or 3 plus 25 to 32 characters.
constexpr Entry entries[] = {
    {"$timestamp", "Unix epoch seconds",
     GEN(return fmt::format("{}", floor<seconds>(now.instant).time_since_epoch().count());)},
    {"$isoTimestamp", "UTC ISO 8601 timestamp with milliseconds",
     GEN(return iso_timestamp_ms(now.instant);)},
    {"$randomDatePast", "Random past date (UTC ISO 8601)",
     GEN(return dated(now, -static_cast<std::int64_t>(d.q() % 31536000000ULL + 1));)},
    {"$randomDateFuture", "Random future date (UTC ISO 8601)",
     GEN(return dated(now, static_cast<std::int64_t>(d.q() % 31536000000ULL + 1));)},
    {"$randomDateRecent", "Random date in the last day (UTC ISO 8601)",
     GEN(return dated(now, -static_cast<std::int64_t>(d.q() % 86400000ULL + 1));)},
    {"$randomWeekday", "Random weekday name", GEN(return s(d.pick(w::weekdays));)},
    {"$randomMonth", "Random month name", GEN(return s(d.pick(w::months));)},
    {"$guid", "Random UUID v4", GEN(return uuid_v4(d);)},
    {"$randomUUID", "Random UUID v4", GEN(return uuid_v4(d);)},
    {"$randomNanoId", "Random 21-character Nano ID",
     GEN(return d.chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-", 21);)},
    {"$randomInt", "Random integer from 0 to 1000", GEN(return fmt::format("{}", d.r() % 1001);)},
    {"$randomBoolean", "Random true or false", GEN(return d.r() % 2 == 0 ? "true" : "false";)},
    {"$randomAlphaNumeric", "One random letter or digit", GEN(return d.chars(lower_alnum, 1);)},
    {"$randomFirstName", "Random first name", GEN(return s(d.pick(w::first_names));)},
    {"$randomLastName", "Random last name", GEN(return s(d.pick(w::last_names));)},
    {"$randomFullName", "Random full name",
     GEN(std::string first = s(d.pick(w::first_names));
         return first + " " + s(d.pick(w::last_names));)},
    {"$randomNamePrefix", "Random name prefix (Mr., Dr.)",
     GEN(return s(d.pick(w::name_prefixes));)},
    {"$randomNameSuffix", "Random name suffix (Jr., PhD)",
     GEN(return s(d.pick(w::name_suffixes));)},
    {"$randomJobArea", "Random job area", GEN(return s(d.pick(w::job_areas));)},
    {"$randomJobDescriptor", "Random job descriptor", GEN(return s(d.pick(w::job_descriptors));)},
    {"$randomJobTitle", "Random job title",
     GEN(std::string a = s(d.pick(w::job_descriptors)); std::string b = s(d.pick(w::job_areas));
         return a + " " + b + " " + s(d.pick(w::job_types));)},
    {"$randomJobType", "Random job type", GEN(return s(d.pick(w::job_types));)},
    {"$randomPhoneNumber", "Random phone number (###-###-####)", GEN(return phone_number(d);)},
    {"$randomPhoneNumberExt", "Random phone number with extension",
     GEN(const unsigned ext = d.r() % 99 + 1; return fmt::format("{}-{}", ext, phone_number(d));)},
    {"$randomLocale", "Random language code (en, fr)", GEN(return s(d.pick(w::language_codes));)},
    {"$randomCity", "Random city", GEN(return s(d.pick(w::cities));)},
    {"$randomStreetName", "Random street name", GEN(return street_name(d);)},
    {"$randomStreetAddress", "Random street address",
     GEN(const unsigned n = d.r() % 9999 + 1; return fmt::format("{} {}", n, street_name(d));)},
    {"$randomCountry", "Random country", GEN(return s(d.pick(w::countries).name);)},
    {"$randomCountryCode", "Random ISO 3166 country code",
     GEN(return s(d.pick(w::countries).code);)},
    {"$randomLatitude", "Random latitude", GEN(return coordinate(d, 90);)},
    {"$randomLongitude", "Random longitude", GEN(return coordinate(d, 180);)},
    {"$randomAvatarImage", "Random avatar image URL",
     GEN(return fmt::format("https://avatars.githubusercontent.com/u/{}", d.r() % 100000000);)},
    {"$randomImageUrl", "Random image URL",
     GEN(return "https://picsum.photos/seed/" + d.chars(lower_alnum, 8) + "/640/480";)},
    {"$randomAbstractImage", "Random abstract image URL",
     GEN(return category_image(d, "abstract");)},
    {"$randomAnimalsImage", "Random animals image URL", GEN(return category_image(d, "animals");)},
    {"$randomBusinessImage", "Random business image URL",
     GEN(return category_image(d, "business");)},
    {"$randomCatsImage", "Random cats image URL", GEN(return category_image(d, "cats");)},
    {"$randomCityImage", "Random city image URL", GEN(return category_image(d, "city");)},
    {"$randomFoodImage", "Random food image URL", GEN(return category_image(d, "food");)},
    {"$randomNightlifeImage", "Random nightlife image URL",
     GEN(return category_image(d, "nightlife");)},
    {"$randomFashionImage", "Random fashion image URL", GEN(return category_image(d, "fashion");)},
    {"$randomPeopleImage", "Random people image URL", GEN(return category_image(d, "people");)},
    {"$randomNatureImage", "Random nature image URL", GEN(return category_image(d, "nature");)},
    {"$randomSportsImage", "Random sports image URL", GEN(return category_image(d, "sports");)},
    {"$randomTransportImage", "Random transport image URL",
     GEN(return category_image(d, "transport");)},
    {"$randomImageDataUri", "Random SVG image data URI", GEN(return image_data_uri(d);)},
    {"$randomBankAccount", "Random 8-digit bank account number", GEN(return d.chars(digits, 8);)},
    {"$randomBankAccountName", "Random bank account name",
     GEN(return s(d.pick(w::bank_account_names));)},
    {"$randomCreditCardMask", "Random masked card number (4 digits)",
     GEN(return d.chars(digits, 4);)},
    {"$randomBankAccountBic", "Random BIC",
     GEN(std::string bank = d.chars(upper_letters, 4);
         std::string country = s(d.pick(w::countries).code);
         return bank + country + d.chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ23456789", 2);)},
    {"$randomBankAccountIban", "Random IBAN", GEN(return iban(d);)},
    {"$randomTransactionType", "Random transaction type",
     GEN(return s(d.pick(w::transaction_types));)},
    {"$randomCurrencyCode", "Random ISO 4217 currency code",
     GEN(return s(d.pick(w::currencies).code);)},
    {"$randomCurrencyName", "Random currency name", GEN(return s(d.pick(w::currencies).name);)},
    {"$randomCurrencySymbol", "Random currency symbol",
     GEN(return s(d.pick(w::currencies).symbol);)},
    {"$randomBitcoin", "Random Bitcoin address",
     GEN(const char lead = d.r() % 2 == 0 ? '1' : '3';
         const int length = static_cast<int>(25 + d.r() % 8);
         return lead +
                d.chars("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz", length);)},
    {"$randomColor", "Random color name", GEN(return s(d.pick(w::colour_names));)},
    {"$randomDepartment", "Random commerce department", GEN(return s(d.pick(w::departments));)},
    {"$randomProductName", "Random product name",
     GEN(std::string a = s(d.pick(w::product_adjectives));
         std::string b = s(d.pick(w::product_materials));
         return a + " " + b + " " + s(d.pick(w::products));)},
    {"$randomProductAdjective", "Random product adjective",
     GEN(return s(d.pick(w::product_adjectives));)},
    {"$randomProductMaterial", "Random product material",
     GEN(return s(d.pick(w::product_materials));)},
    {"$randomProduct", "Random product", GEN(return s(d.pick(w::products));)},
    {"$randomPrice", "Random price from 0.00 to 1000.00",
     GEN(const unsigned v = d.r() % 100001; return fmt::format("{}.{:02}", v / 100, v % 100);)},
    {"$randomCompanyName", "Random company name", GEN(return company_name(d);)},
    {"$randomCompanySuffix", "Random company suffix (Inc, LLC)",
     GEN(return s(d.pick(w::company_suffixes));)},
    {"$randomCatchPhrase", "Random company catch phrase",
     GEN(std::string a = s(d.pick(w::catch_phrase_adjectives));
         std::string b = s(d.pick(w::catch_phrase_descriptors));
         return a + " " + b + " " + s(d.pick(w::catch_phrase_nouns));)},
    {"$randomCatchPhraseAdjective", "Random catch phrase adjective",
     GEN(return s(d.pick(w::catch_phrase_adjectives));)},
    {"$randomCatchPhraseDescriptor", "Random catch phrase descriptor",
     GEN(return s(d.pick(w::catch_phrase_descriptors));)},
    {"$randomCatchPhraseNoun", "Random catch phrase noun",
     GEN(return s(d.pick(w::catch_phrase_nouns));)},
    {"$randomBs", "Random business-speak phrase",
     GEN(std::string a = s(d.pick(w::bs_buzzwords)); std::string b = s(d.pick(w::bs_adjectives));
         return a + " " + b + " " + s(d.pick(w::bs_nouns));)},
    {"$randomBsAdjective", "Random business-speak adjective",
     GEN(return s(d.pick(w::bs_adjectives));)},
    {"$randomBsBuzz", "Random business-speak buzzword", GEN(return s(d.pick(w::bs_buzzwords));)},
    {"$randomBsNoun", "Random business-speak noun", GEN(return s(d.pick(w::bs_nouns));)},
    {"$randomDatabaseColumn", "Random database column name",
     GEN(return s(d.pick(w::database_columns));)},
    {"$randomDatabaseType", "Random database column type",
     GEN(return s(d.pick(w::database_types));)},
    {"$randomDatabaseCollation", "Random database collation",
     GEN(return s(d.pick(w::database_collations));)},
    {"$randomDatabaseEngine", "Random database engine",
     GEN(return s(d.pick(w::database_engines));)},
    {"$randomAbbreviation", "Random tech abbreviation",
     GEN(return s(d.pick(w::tech_abbreviations));)},
    {"$randomAdjective", "Random adjective", GEN(return s(d.pick(w::tech_adjectives));)},
    {"$randomNoun", "Random noun", GEN(return s(d.pick(w::tech_nouns));)},
    {"$randomVerb", "Random verb", GEN(return s(d.pick(w::tech_verbs));)},
    {"$randomIngverb", "Random verb ending in -ing", GEN(return s(d.pick(w::tech_ing_verbs));)},
    {"$randomPhrase", "Random phrase",
     GEN(std::string verb = s(d.pick(w::tech_verbs));
         std::string adj = s(d.pick(w::tech_adjectives));
         std::string abbr = s(d.pick(w::tech_abbreviations));
         return "We need to " + verb + " the " + adj + " " + abbr + " " + s(d.pick(w::tech_nouns)) +
                "!";)},
    {"$randomEmail", "Random email address",
     GEN(std::string user = s(d.pick(w::email_users));
         std::string domain = s(d.pick(w::email_domain_words));
         return user + "@" + domain + "." + s(d.pick(w::email_suffixes));)},
    {"$randomExampleEmail", "Random email at an example domain",
     GEN(static constexpr std::array<std::string_view, 3> tlds{"com", "net", "org"};
         std::string user = s(d.pick(w::email_users));
         return user + "@example." + s(d.pick(tlds));)},
    {"$randomUserName", "Random username", GEN(return user_name(d);)},
    {"$randomProtocol", "Random protocol (http, https)",
     GEN(return d.r() % 2 == 0 ? "http" : "https";)},
    {"$randomUrl", "Random URL", GEN(return "https://" + domain_name(d);)},
    {"$randomDomainName", "Random domain name", GEN(return domain_name(d);)},
    {"$randomDomainSuffix", "Random domain suffix", GEN(return s(d.pick(w::domain_suffixes));)},
    {"$randomDomainWord", "Random domain label", GEN(return s(d.pick(w::domain_words));)},
    {"$randomIP", "Random IPv4 address", GEN(return ipv4(d);)},
    {"$randomIPV4", "Random IPv4 address", GEN(return ipv4(d);)},
    {"$randomIPV6", "Random IPv6 address", GEN(return hex_groups(d, 8, 4);)},
    {"$randomUserAgent", "Random user agent", GEN(return user_agent(d);)},
    {"$randomHexColor", "Random hex color (#rrggbb)",
     GEN(return "#" + d.chars(hex_digits_lower, 6);)},
    {"$randomMACAddress", "Random MAC address", GEN(return hex_groups(d, 6, 2);)},
    {"$randomPassword", "Random 15-character password",
     GEN(return d.chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 15);)},
    {"$randomFilePath", "Random file path",
     GEN(std::string dir = s(d.pick(w::directories)); return dir + "/" + file_name(d, false);)},
    {"$randomDirectoryPath", "Random directory path", GEN(return s(d.pick(w::directories));)},
    {"$randomFileName", "Random file name", GEN(return file_name(d, false);)},
    {"$randomCommonFileName", "Random common file name", GEN(return file_name(d, true);)},
    {"$randomMimeType", "Random MIME type", GEN(return s(d.pick(w::mime_types));)},
    {"$randomCommonFileType", "Random common file type",
     GEN(return s(d.pick(w::common_file_types));)},
    {"$randomCommonFileExt", "Random common file extension",
     GEN(return s(d.pick(w::common_file_extensions));)},
    {"$randomFileType", "Random file type", GEN(return s(d.pick(w::file_types));)},
    {"$randomFileExt", "Random file extension", GEN(return s(d.pick(w::file_extensions));)},
    {"$randomSemver", "Random semantic version",
     GEN(const unsigned a = d.r() % 10, b = d.r() % 10;
         return fmt::format("{}.{}.{}", a, b, d.r() % 10);)},
    {"$randomWords", "Two to five random words",
     GEN(return joined_words(d, w::general_words, d.r() % 4 + 2, " ");)},
    {"$randomWord", "One random word", GEN(return s(d.pick(w::general_words));)},
    {"$randomLoremWord", "One lorem word", GEN(return s(d.pick(w::lorem_words));)},
    {"$randomLoremWords", "Three lorem words",
     GEN(return joined_words(d, w::lorem_words, 3, " ");)},
    {"$randomLoremSentence", "One lorem sentence", GEN(return lorem_sentence(d);)},
    {"$randomLoremSentences", "Two to six lorem sentences",
     GEN(return sentences(d, d.r() % 5 + 2, " ");)},
    {"$randomLoremParagraph", "One lorem paragraph", GEN(return sentences(d, d.r() % 4 + 3, " ");)},
    {"$randomLoremParagraphs", "Three lorem paragraphs",
     GEN(std::string out; for (int i = 0; i < 3; ++i) {
       // The line break goes between paragraphs only, so the text has no newline at its end.
       if (i > 0)
         out += '\n';
       // Each paragraph draws its own length, 3 to 6 sentences.
       out += sentences(d, d.r() % 4 + 3, " ");
     } return out;)},
    {"$randomLoremText", "Random lorem text", GEN(return sentences(d, d.r() % 4 + 2, " ");)},
    {"$randomLoremSlug", "Lorem URL slug",
     GEN(return joined_words(d, w::lorem_words, d.r() % 3 + 3, "-");)},
    {"$randomLoremLines", "One to five lorem lines",
     GEN(return sentences(d, d.r() % 5 + 1, "\n");)},
};

#undef GEN

// Adding or removing a row stops the build until this number is changed as well.
static_assert(std::size(entries) == 120);

// Computed at compile time from the table, so names and descriptions cannot drift apart from the
// generators. The copied views point to string literals, which last as long as the program.
constexpr std::array<DynamicVariable, std::size(entries)> catalogue = [] {
  std::array<DynamicVariable, std::size(entries)> out{};
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    out[i] = {entries[i].name, entries[i].description};
  }
  return out;
}();

// A linear search with an exact, case-sensitive comparison. The pointer refers to the static table
// and stays valid; nullptr means the name is unknown.
const Entry *find_entry(std::string_view name) {
  for (const auto &e : entries) {
    if (e.name == name)
      return &e;
  }
  return nullptr;
}

} // namespace

// The span covers static data, so callers may keep it.
std::span<const DynamicVariable> dynamic_variable_catalogue() { return catalogue; }

bool is_dynamic_variable(std::string_view name) { return find_entry(name) != nullptr; }

// An unknown name and a failed random source both give nullopt; a caller that must tell them apart
// can ask is_dynamic_variable. Entries that draw nothing, such as `$timestamp`, work even when the
// source fails.
std::optional<std::string> dynamic_variable_value(std::string_view name, const CapturedTime &now,
                                                  const RandomFill &random) {
  const Entry *entry = find_entry(name);
  if (entry == nullptr)
    return std::nullopt;
  Draw draw(random);
  std::string value = entry->generate(draw, now);
  // Checked only after the generator has finished, because a failed draw leaves a well-formed text
  // built partly from zeros, which must not be returned.
  if (!draw.ok())
    return std::nullopt;
  return value;
}

// Rounding to milliseconds is what makes %T print three decimals: the epoch itself gives
// 1970-01-01T00:00:00.000Z. floor rounds towards the past, so half a millisecond before the epoch
// becomes 23:59:59.999 of the previous day and is not moved forward to midnight.
std::string iso_timestamp_ms(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
  return date::format("%FT%TZ", floor<milliseconds>(instant));
}

} // namespace selvor
