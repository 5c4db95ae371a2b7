// @faker-js/faker as the Bruno runner's developer sandbox gives it (its bundled faker): the
// members collections use, drawn from the dynamic variables' word lists; any other member
// fails naming itself.
#include "script/node/node_modules.h"

#include "domain/dynamic/dynamic_variables.h"
#include "domain/dynamic/random_source.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/moment/date_model.h"
#include "script/moment/moment_api.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace selvor::script::node {

namespace {

using postman::PmClass;
using postman::PmHandle;
using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;

// A draw in [0, 1).
double unit_draw() {
  std::array<std::uint8_t, 8> bytes{};
  // With no random bytes the draw is 0, so ranges built on it give their lower end instead of
  // failing.
  if (!system_random_fill(bytes))
    return 0;
  std::uint64_t v = 0;
  for (std::uint8_t b : bytes)
    v = (v << 8) | b;
  // A double holds 53 bits exactly, so the top 53 of the 64 are kept. The largest result is (2^53
  // - 1) / 2^53, still below 1, which keeps int_between from going past max.
  return static_cast<double>(v >> 11) / static_cast<double>(std::uint64_t{1} << 53);
}

// An integer in [min, max].
double int_between(double min, double max) {
  // Rounds the bounds inward, so 1.2 to 3.8 means 2 or 3: a draw of 0.7 gives 2 + floor(0.7 * 2) =
  // 3. If no integer lies between them, the raised min is returned.
  min = std::ceil(min);
  max = std::floor(max);
  if (max < min)
    return min;
  return min + std::floor(unit_draw() * (max - min + 1));
}

// Null both when the options are not a map and when the key is missing, so callers can pass on
// whatever the script gave. The pointer leads into the options and must not outlive them.
const Dynamic *option(const Dynamic &options, std::string_view key) {
  const Dynamic &o = read_through(options);
  return o.is(scrivel::Kind::map) ? o.as_map().find(key) : nullptr;
}

// A missing value, a unit value and one that turns into NaN all give the fallback, so callers can
// calculate with the result without checking for NaN.
double number_option(const Dynamic &options, std::string_view key, double fallback) {
  const Dynamic *v = option(options, key);
  if (!v || read_through(*v).is_unit())
    return fallback;
  const double n = js_number_of(*v);
  return std::isnan(n) ? fallback : n;
}

// A count given as a number or as { min, max } (word.words, string.alpha's length).
double count_of(const Dynamic &given, const char *key, double fallback_min, double fallback_max) {
  // A plain number is the count itself, rounded down and not below 0: 2.7 gives 2 and -3 gives 0.
  // NaN also gives 0, as std::max keeps its first argument when the comparison fails.
  const Dynamic &g = read_through(given);
  if (g.is_int() || g.is_float())
    return std::max(0.0, std::floor(js_number_of(g)));
  // With a key the count is looked up under it, as in { length: 5 } or { length: { min: 2, max: 4
  // } }. With a null key the argument itself is the { min, max }.
  const Dynamic *count = key ? option(g, key) : &g;
  if (!count || read_through(*count).is_unit())
    return int_between(fallback_min, fallback_max);
  if (read_through(*count).is_int() || read_through(*count).is_float())
    return std::max(0.0, std::floor(js_number_of(*count)));
  // A bound that is left out takes its fallback. For { min: 5 } with a fallback max of 3 the range
  // is empty, and int_between returns 5.
  return int_between(number_option(*count, "min", fallback_min),
                     number_option(*count, "max", fallback_max));
}

// Reads the clock and draws anew on each call. A variable that yields no value becomes an empty
// text, not an error.
std::string dynamic(std::string_view name) {
  return dynamic_variable_value(name, CapturedTime::now(), system_random_fill).value_or("");
}

// The cap bounds the work and memory a script can ask for, and also ends the loop for an infinite
// count. The alphabet must not be empty, since size() - 1 would wrap around.
std::string characters(double count, std::string_view alphabet) {
  std::string out;
  for (double i = 0; i < std::min(count, 1e6); ++i)
    out += alphabet[static_cast<std::size_t>(int_between(0, double(alphabet.size() - 1)))];
  return out;
}

// The lower cap than for characters fits the cost of a whole variable lookup for each word.
std::string words(double count, std::string_view variable) {
  std::string out;
  for (double i = 0; i < std::min(count, 1e5); ++i)
    out += (out.empty() ? "" : " ") + dynamic(variable);
  return out;
}

// One callable name of a namespace. A row with two entries leaves compute null and is served by
// its variable; a row with a function leaves variable empty, and call_member looks at compute
// first.
struct Member {
  std::string_view name;
  // A member read from a dynamic variable, or computed from its arguments.
  std::string_view variable;
  NativeResult (*compute)(const CallContext &, const Array &) = nullptr;
};

// Lets members read an argument that was not passed as a default value. It is static because a
// reference to it is returned.
const Dynamic &arg(const Array &args, std::size_t i) {
  static const Dynamic none;
  return i < args.size() ? args[i] : none;
}

// A single number is the upper bound, so int(10) draws from 0 to 10 with both ends possible.
// Otherwise min and max are read from the options.
NativeResult number_int(const CallContext &, const Array &args) {
  const Dynamic &o = read_through(arg(args, 0));
  if (o.is_int() || o.is_float())
    return js_number_value(int_between(0, js_number_of(o)));
  // 2^53 - 1, JavaScript's largest safe integer; above it neighbouring integers can no longer be
  // told apart as doubles.
  constexpr double safe = 9007199254740991.0;
  return js_number_value(int_between(number_option(o, "min", 0), number_option(o, "max", safe)));
}

NativeResult number_float(const CallContext &, const Array &args) {
  const Dynamic &o = read_through(arg(args, 0));
  // As with number_int, a bare number is the upper bound and the lower one is then 0.
  const double min = o.is_int() || o.is_float() ? 0 : number_option(o, "min", 0);
  const double max = o.is_int() || o.is_float() ? js_number_of(o) : number_option(o, "max", 1);
  const double v = min + unit_draw() * (max - min);
  const Dynamic *digits = option(o, "fractionDigits");
  if (!digits)
    return js_number_value(v);
  // Cuts rather than rounds: with two digits 3.14159 becomes floor(314.159) / 100 = 3.14. The
  // clamp keeps the scale between 1 and 10^15.
  const double scale = std::pow(10.0, std::clamp(js_number_of(*digits), 0.0, 15.0));
  return js_number_value(std::floor(v * scale) / scale);
}

NativeResult word_words(const CallContext &, const Array &args) {
  return Dynamic::from_text(words(count_of(arg(args, 0), "count", 1, 3), "$randomWord"));
}

// The null key makes count_of read { min, max } from the argument itself, unlike word_words, which
// looks under "count". Without an argument it gives exactly three words.
NativeResult lorem_words(const CallContext &, const Array &args) {
  return Dynamic::from_text(words(count_of(arg(args, 0), nullptr, 3, 3), "$randomLoremWord"));
}

// The fallback serves as both min and max, so a call without a length gives exactly that many
// characters.
NativeResult string_of_alphabet(const Array &args, std::string_view alphabet, double fallback) {
  return Dynamic::from_text(
      characters(count_of(arg(args, 0), "length", fallback, fallback), alphabet));
}

NativeResult string_alpha(const CallContext &, const Array &args) {
  return string_of_alphabet(args, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 1);
}
NativeResult string_alphanumeric(const CallContext &, const Array &args) {
  return string_of_alphabet(args, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                            1);
}
NativeResult string_numeric(const CallContext &, const Array &args) {
  return string_of_alphabet(args, "0123456789", 1);
}

// Draws between -limit and limit unless min or max narrow it, then rounds to the nearest step: at
// the usual four decimals 12.345678 becomes round(123456.78) / 10000 = 12.3457.
NativeResult coordinate(const Array &args, double limit) {
  const Dynamic &o = arg(args, 0);
  const double v = number_option(o, "min", -limit) +
                   unit_draw() * (number_option(o, "max", limit) - number_option(o, "min", -limit));
  const double scale = std::pow(10.0, std::clamp(number_option(o, "precision", 4), 0.0, 15.0));
  return js_number_value(std::round(v * scale) / scale);
}
NativeResult location_latitude(const CallContext &, const Array &args) {
  return coordinate(args, 90);
}
NativeResult location_longitude(const CallContext &, const Array &args) {
  return coordinate(args, 180);
}

NativeResult commerce_price(const CallContext &, const Array &args) {
  const Dynamic &o = arg(args, 0);
  const double v = number_option(o, "min", 1) +
                   unit_draw() * (number_option(o, "max", 1000) - number_option(o, "min", 1));
  const auto dec = static_cast<int>(std::clamp(number_option(o, "dec", 2), 0.0, 10.0));
  // The amount is cut down to dec decimals, then printed by to_string with six, and the surplus is
  // taken off below: 12.3456 becomes 12.34, "12.340000" and at last "12.34".
  std::string text = std::to_string(std::floor(v * std::pow(10.0, dec)) / std::pow(10.0, dec));
  const std::size_t point = text.find('.');
  // For no decimals the text ends before the point; otherwise the point and dec digits stay.
  text =
      dec == 0 ? text.substr(0, point) : text.substr(0, point + 1 + static_cast<std::size_t>(dec));
  const Dynamic *symbol = option(o, "symbol");
  return Dynamic::from_text((symbol ? js_string_of(*symbol) : std::string()) + text);
}

NativeResult avatar_github(const CallContext &, const Array &) {
  // The cast to an integer matters: to_string on the double would put a point and six zeros into
  // the address.
  return Dynamic::from_text("https://avatars.githubusercontent.com/u/" +
                            std::to_string(static_cast<std::int64_t>(int_between(0, 100000000))));
}

NativeResult array_element(const CallContext &, const Array &args) {
  const Dynamic &list = read_through(arg(args, 0));
  // The empty list has to be turned away here, since size() - 1 on it would wrap around to a huge
  // upper bound for the index.
  if (!list.is(scrivel::Kind::array) || list.as_array().empty())
    return std::unexpected(js_error("Error: Cannot get value from empty dataset."));
  const Array &items = list.as_array();
  return items[static_cast<std::size_t>(int_between(0, double(items.size() - 1)))].clone();
}

NativeResult datatype_boolean(const CallContext &, const Array &) {
  return Dynamic::from_bool(unit_draw() < 0.5);
}

// A date option as faker reads it (new Date(value)): milliseconds, a Date or a date text; none
// when it names no date.
std::optional<double> date_option(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // As in JavaScript, where new Date(null) is the start of 1970 and not an invalid date.
  if (is_js_null(v))
    return 0;
  if (v.is_int() || v.is_float()) {
    const double ms = js_number_of(v);
    // NaN fails this comparison too and so names no date. Fractions of a millisecond are dropped
    // toward zero.
    return std::abs(ms) <= static_cast<double>(dates::max_time) ? std::optional(std::trunc(ms))
                                                                : std::nullopt;
  }
  // Anything else, a Date included, is read through its text form.
  const std::int64_t t = js_date_of_text(script_value_to_text(v));
  return t == dates::invalid_instant ? std::nullopt : std::optional(static_cast<double>(t));
}

// faker.date.future({ years, refDate }): a moment from a second after refDate (now when not
// given) to `years` (1 when not given) of 365 days after it.
NativeResult date_future(const CallContext &, const Array &args) {
  const Dynamic &o = arg(args, 0);
  const double years = number_option(o, "years", 1);
  // Zero and negative spans are errors, but a years value that is not a number has already become
  // 1 in number_option.
  if (years <= 0)
    return std::unexpected(js_error("Error: Years must be greater than 0."));
  double from = static_cast<double>(dates::now_ms());
  // A unit refDate counts as not given, while null is a given date and means 0.
  if (const Dynamic *ref = option(o, "refDate"); ref && !read_through(*ref).is_unit()) {
    const std::optional<double> given = date_option(*ref);
    if (!given)
      return std::unexpected(
          js_error("Error: Invalid refDate date: " + script_value_to_text(read_through(*ref))));
    from = *given;
  }
  // In milliseconds: one year adds 365 * 24 * 3600 * 1000 = 31536000000, leap days not counted.
  const double to = from + years * 365 * 24 * 3600 * 1000;
  // Written as a negated <= so that NaN is refused along with dates past the limit; a plain >
  // would let NaN through to the integer cast.
  if (!(std::abs(to) <= static_cast<double>(dates::max_time)))
    return std::unexpected(
        js_error("Error: Invalid to date: " + js_string_of(js_number_value(to))));
  // When the span is shorter than a second, the upper bound lies below the lower one and
  // int_between returns from + 1000.
  return js_date(static_cast<std::int64_t>(int_between(from + 1000, to)));
}

// An initializer_list does not own its elements. They live as long as the static table below
// because its braces create them there; a Namespace filled from a shorter-lived list would be left
// pointing at nothing.
struct Namespace {
  std::string_view name;
  std::initializer_list<Member> members;
};

// The one place that decides which members exist: call_member looks names up here and own_keys
// lists them in this order. A new member needs either a "$" variable that dynamic_variable_value
// knows or a function, with {} in the variable's place. Two names may share a variable, as
// userName and username do.
const Namespace namespaces[] = {
    {"number", {{"int", {}, number_int}, {"float", {}, number_float}}},
    {"word",
     {{"words", {}, word_words},
      {"sample", "$randomWord"},
      {"noun", "$randomNoun"},
      {"verb", "$randomVerb"},
      {"adjective", "$randomAdjective"}}},
    {"lorem",
     {{"word", "$randomLoremWord"},
      {"words", {}, lorem_words},
      {"sentence", "$randomLoremSentence"},
      {"sentences", "$randomLoremSentences"},
      {"paragraph", "$randomLoremParagraph"},
      {"slug", "$randomLoremSlug"}}},
    {"string",
     {{"uuid", "$randomUUID"},
      {"alpha", {}, string_alpha},
      {"alphanumeric", {}, string_alphanumeric},
      {"numeric", {}, string_numeric},
      {"nanoid", "$randomNanoId"}}},
    {"person",
     {{"firstName", "$randomFirstName"},
      {"lastName", "$randomLastName"},
      {"fullName", "$randomFullName"},
      {"prefix", "$randomNamePrefix"},
      {"suffix", "$randomNameSuffix"},
      {"jobTitle", "$randomJobTitle"},
      {"jobArea", "$randomJobArea"},
      {"jobType", "$randomJobType"}}},
    {"internet",
     {{"email", "$randomEmail"},
      {"exampleEmail", "$randomExampleEmail"},
      {"userName", "$randomUserName"},
      {"username", "$randomUserName"},
      {"url", "$randomUrl"},
      {"domainName", "$randomDomainName"},
      {"domainWord", "$randomDomainWord"},
      {"ip", "$randomIP"},
      {"ipv4", "$randomIPV4"},
      {"ipv6", "$randomIPV6"},
      {"mac", "$randomMACAddress"},
      {"password", "$randomPassword"},
      {"userAgent", "$randomUserAgent"},
      {"protocol", "$randomProtocol"}}},
    {"phone", {{"number", "$randomPhoneNumber"}}},
    {"location",
     {{"city", "$randomCity"},
      {"country", "$randomCountry"},
      {"countryCode", "$randomCountryCode"},
      {"street", "$randomStreetName"},
      {"streetAddress", "$randomStreetAddress"},
      {"latitude", {}, location_latitude},
      {"longitude", {}, location_longitude}}},
    {"company",
     {{"name", "$randomCompanyName"},
      {"catchPhrase", "$randomCatchPhrase"},
      {"buzzPhrase", "$randomBs"}}},
    {"commerce",
     {{"price", {}, commerce_price},
      {"productName", "$randomProductName"},
      {"product", "$randomProduct"},
      {"productAdjective", "$randomProductAdjective"},
      {"productMaterial", "$randomProductMaterial"},
      {"department", "$randomDepartment"}}},
    {"image", {{"avatar", "$randomAvatarImage"}, {"avatarGitHub", {}, avatar_github}}},
    {"helpers", {{"arrayElement", {}, array_element}}},
    {"datatype", {{"boolean", {}, datatype_boolean}}},
    {"date", {{"future", {}, date_future}}},
    {"color", {{"human", "$randomColor"}}},
    {"finance",
     {{"currencyCode", "$randomCurrencyCode"},
      {"currencyName", "$randomCurrencyName"},
      {"iban", "$randomBankAccountIban"},
      {"bic", "$randomBankAccountBic"},
      {"accountNumber", "$randomBankAccount"}}},
    {"system",
     {{"fileName", "$randomFileName"},
      {"mimeType", "$randomMimeType"},
      {"fileExt", "$randomFileExt"},
      {"semver", "$randomSemver"}}},
};

const Namespace *namespace_named(std::string_view name) {
  for (const Namespace &ns : namespaces)
    if (ns.name == name)
      return &ns;
  return nullptr;
}

// Accepts a null namespace, so that call_member can chain the two lookups and handle both misses
// with one check.
const Member *member_named(const Namespace *ns, std::string_view name) {
  if (!ns)
    return nullptr;
  for (const Member &m : ns->members)
    if (m.name == name)
      return &m;
  return nullptr;
}

scrivel::EvalErrorPtr not_carried(std::string_view path) {
  return js_error("TypeError: faker." + std::string(path) +
                  " is not supported in Selvor's scripts");
}

// faker.NS.NAME(args): "NS.NAME" names the member.
NativeResult call_member(const CallContext &ctx, std::string_view path, const Array &args) {
  // Splits at the first dot: "number.int" looks for int in number. A path without a dot has no
  // member and ends in the same error as an unknown one.
  const std::size_t dot = path.find('.');
  const Member *m = dot == std::string_view::npos
                        ? nullptr
                        : member_named(namespace_named(path.substr(0, dot)), path.substr(dot + 1));
  if (!m)
    return std::unexpected(not_carried(path));
  // Only computed members see the arguments; those served by a variable ignore them.
  if (m->compute)
    return m->compute(ctx, args);
  return Dynamic::from_text(dynamic(m->variable));
}

// A member as a value: a function that calls it.
Dynamic member_function(std::string_view path) {
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString("faker_member");
  // The pointer names the native faker_member with the path curried as its first argument, so
  // calling the value of faker.number.int with 10 arrives there as ("number.int", 10). The name
  // must match the entry in node_faker_table.
  f.curried.push_back(Dynamic::from_text(path));
  f.label = scrivel::ImmutableString(path.substr(path.rfind('.') + 1));
  return Dynamic::from_fn_ptr(std::move(f));
}

// Holds just the namespace's name and looks it up in the table when used, so it can be made for a
// name that does not exist.
class FakerNamespace final : public PmClass {
public:
  explicit FakerNamespace(std::string name) : name_(std::move(name)) {}
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    // The name is not checked here: reading an unknown member gives a function, and the error
    // comes when it is called.
    return member_function(name_ + "." + std::string(name));
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name,
                                          std::vector<Dynamic> &args) override {
    // The members take their arguments as an Array, both from here and from f_faker_member, so the
    // values are cloned into one.
    Array list;
    for (const Dynamic &a : args)
      list.push_back(a.clone());
    return call_member(ctx, name_ + "." + std::string(name), list);
  }
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    if (const Namespace *ns = namespace_named(name_))
      for (const Member &m : ns->members)
        keys.emplace_back(m.name);
    return keys;
  }

private:
  std::string name_;
};

class Faker final : public PmClass {
public:
  std::string_view class_name() const override { return "Faker"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    // Any name gives a namespace object. For an unknown one the later call fails, and the error
    // can then name the full path, such as foo.bar.
    return postman::pm_value(std::make_shared<FakerNamespace>(std::string(name)));
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, std::vector<Dynamic> &) override {
    // The library object has no functions of its own, so a direct call such as faker.foo() is
    // refused whatever the name.
    return NativeResult(std::unexpected(not_carried(name)));
  }
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    for (const Namespace &ns : namespaces)
      keys.emplace_back(ns.name);
    return keys;
  }
};

NativeResult f_faker_library(const CallContext &, CallArgs) {
  scrivel::ScriptMap module;
  // The object sits under the key "faker", so that a script can take it out of the required module
  // by that name.
  module.set(scrivel::ImmutableString("faker"), postman::pm_value(std::make_shared<Faker>()));
  return Dynamic::from_map(std::move(module));
}

// The target of the pointers made by member_function: the first argument is the path, and what
// follows is passed on to the member.
NativeResult f_faker_member(const CallContext &ctx, CallArgs a) {
  const std::string_view path = a[0]->as_string().view();
  Array args;
  for (std::size_t i = 1; i < a.size(); ++i)
    args.push_back(a[i]->clone());
  return call_member(ctx, path, args);
}

namespace T = scrivel::type_ids;
using native_flags::V;
// One entry for each argument count: the path alone, or with one or two arguments for the member.
const scrivel::NativeFnDesc node_faker_table[] = {
    {"faker_library", f_faker_library, V, 0, {}},
    {"faker_member", f_faker_member, V, 1, {T::string}},
    {"faker_member", f_faker_member, V, 2, {T::string, T::any}},
    {"faker_member", f_faker_member, V, 3, {T::string, T::any, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> node_faker_functions() { return node_faker_table; }

} // namespace selvor::script::node
