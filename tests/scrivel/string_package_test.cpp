/*
 * Runs short scripts through the engine and compares the printed result with the expected text,
 * one table of cases for each group of string operations. Separate tests cover what a printed
 * result cannot show: the state of a text after a failed pad, which of two equal arguments is
 * returned, and agreement with ICU. Expected values are in the debug form, so strings carry double
 * quotes, characters single quotes, and () is the unit value.
 */
#include "scrivel/api/engine.h"
#include "scrivel/packages/unicode_text.h"
#include "tests/scrivel/script_case.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <string>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class StringPackage : public ::testing::TestWithParam<Case> {};

TEST_P(StringPackage, GivesItsResult) {
  const std::string got = run(GetParam().script);
  const std::string want = GetParam().expected;
  // An expected error is matched by its beginning, so a case can leave out the position that
  // follows the message. Other results must match whole.
  if (want.starts_with("error: "))
    EXPECT_TRUE(got.starts_with(want)) << got;
  else
    EXPECT_EQ(got, want) << GetParam().script;
}

// Unit adds nothing on either side, and a map is joined through the script's own to_string when
// there is one. Blob bytes are read as UTF-8: 0x62 becomes b, while the lone 0xff is no valid
// sequence and becomes U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Joining, StringPackage,
    ::testing::Values(Case{"\"abc\" + 1", "\"abc1\""}, Case{"\"abc\" + ()", "\"abc\""},
                      Case{"() + \"abc\"", "\"abc\""}, Case{"'x' + \"yz\"", "\"xyz\""},
                      Case{"1 + \"a\"", "\"1a\""},
                      Case{"\"a\" + [1, \"b\"]", "\"a[1, \\\"b\\\"]\""},
                      Case{"fn to_string(m) { \"M\" } \"m: \" + #{a: 1}", "\"m: M\""},
                      Case{"let s = \"a\"; s += 2.5; s.append('c'); s", "\"a2.5c\""},
                      Case{"let s = \"\"; s += (); s", "\"\""},
                      Case{"\"a\" + blob(1, 0x62) + blob(1, 0xff)", "\"ab\xEF\xBF\xBD\""},
                      Case{"let s = \"a\"; s += blob(2, 0x7a); s", "\"azz\""},
                      Case{"blob(1, 0x61) + \"b\"", "\"ab\""},
                      Case{"\"hé\".to_blob()", "[68c3a9]"}));

// len counts characters and bytes counts UTF-8 bytes, so "é" has a len of 1 but 2 bytes.
INSTANTIATE_TEST_SUITE_P(Measuring, StringPackage,
                         ::testing::Values(Case{"\"hello\".len", "5"},
                                           Case{"\"\".is_empty", "true"}, Case{"\"é\".bytes", "2"},
                                           Case{"\"é\".len()", "1"}, Case{"len(\"aéb\")", "3"},
                                           Case{"\"a\".is_empty()", "false"}));

// Counts are in characters: truncating "héllo" to 2 keeps "hé", three bytes. A negative length
// empties the text, and one past the end changes nothing. Matches are taken from the left without
// overlap, so "aaa" with "aa" replaced by b is "ba". An empty pattern removes nothing, but in
// replace it matches at each boundary, except in an empty text. pad cuts its last piece to fit:
// "ab" padded to 5 with "xy" is "abxyx". Changing b must leave a, assigned from the same text, as
// it was.
INSTANTIATE_TEST_SUITE_P(
    Editing, StringPackage,
    ::testing::Values(
        Case{"let s = \"hello\"; s.truncate(0); s", "\"\""},
        Case{"let s = \"hello\"; s.truncate(-1); s", "\"\""},
        Case{"let s = \"hello\"; s.truncate(10); s", "\"hello\""},
        Case{"let s = \"héllo\"; s.truncate(2); s", "\"hé\""},
        Case{"let s = \"abc\"; let p = s.pop(2); [p, s]", "[\"bc\", \"a\"]"},
        Case{"let s = \"abc\"; let p = s.pop(5); [p, s]", "[\"abc\", \"\"]"},
        Case{"let s = \"abc\"; let p = s.pop(0); [p, s]", "[\"\", \"abc\"]"},
        Case{"let s = \"\"; s.pop()", "()"}, Case{"let s = \"aé\"; [s.pop(), s]", "['é', \"a\"]"},
        Case{"let s = \"banana\"; s.remove(\"an\"); s", "\"ba\""},
        Case{"let s = \"banana\"; s.remove(\"\"); s", "\"banana\""},
        Case{"let s = \"banana\"; s.remove('a'); s", "\"bnn\""},
        Case{"let s = \"ab\"; s.replace(\"\", \"-\"); s", "\"-a-b-\""},
        Case{"let s = \"\"; s.replace(\"\", \"-\"); s", "\"\""},
        Case{"let s = \"a.b.c\"; s.replace('.', \"::\"); s", "\"a::b::c\""},
        Case{"let s = \"aaa\"; s.replace(\"aa\", 'b'); s", "\"ba\""},
        Case{"let s = \" \\t a b \\n\"; s.trim(); s", "\"a b\""},
        Case{"let s = \"\u3000x\u00a0\"; s.trim(); s", "\"x\""},
        Case{"let s = \"   \"; s.trim(); s", "\"\""}, Case{"let s = \"abc\"; s.clear(); s", "\"\""},
        Case{"let s = \"ab\"; s.pad(5, \"xy\"); s", "\"abxyx\""},
        Case{"let s = \"abcdef\"; s.pad(3, '*'); s", "\"abcdef\""},
        Case{"let s = \"ab\"; s.pad(0, '*'); s", "\"ab\""},
        Case{"let s = \"ab\"; s.pad(4, '*'); s", "\"ab**\""},
        Case{"let s = \"ab\"; s.pad(5, \"\"); s", "\"ab\""},
        Case{"let a = \"abc\"; let b = a; b.make_upper(); [a, b]", "[\"abc\", \"ABC\"]"},
        Case{"const S = \"abc\"; S.clear()",
             "error: Non-pure method 'clear' cannot be called on constant"},
        Case{"const S = \"abc\"; S.len()", "3"}));

// A string may grow when its case changes, so "ß" becomes "SS". A character value has room for one
// character, so 'ß' stays as it is.
INSTANTIATE_TEST_SUITE_P(
    CaseMapping, StringPackage,
    ::testing::Values(Case{"\"ß\".to_upper()", "\"SS\""}, Case{"'ß'.to_upper()", "'ß'"},
                      Case{"\"ÀÉ\".to_lower()", "\"àé\""}, Case{"'é'.to_upper()", "'É'"},
                      Case{"let c = 'q'; c.make_upper(); c", "'Q'"},
                      Case{"let s = \"Straße\"; s.make_lower(); s", "\"straße\""},
                      Case{"\"Hello World\".to_upper()", "\"HELLO WORLD\""}));

// A text that is the beginning of another is the smaller one, and the empty text is smallest. "é"
// ranks above "z" because the order follows character codes, not a language's alphabet.
INSTANTIATE_TEST_SUITE_P(
    Comparing, StringPackage,
    ::testing::Values(Case{"max(\"apple\", \"apples\")", "\"apples\""},
                      Case{"min(\"b\", \"a\")", "\"a\""},
                      Case{"[max(\"a\", \"b\"), max(\"b\", \"a\")]", "[\"b\", \"b\"]"},
                      Case{"[min(\"ab\", \"a\"), max(\"ab\", \"a\")]", "[\"a\", \"ab\"]"},
                      Case{"[min(\"\", \"a\"), max(\"a\", \"\")]", "[\"\", \"a\"]"},
                      Case{"[max(\"é\", \"z\"), min(\"é\", \"z\")]", "[\"é\", \"z\"]"},
                      Case{"[max(\"ab\", \"ac\"), min(\"ba\", \"ab\")]", "[\"ac\", \"ab\"]"},
                      Case{"max('a', 'z')", "'z'"}, Case{"min('a', 'z')", "'a'"},
                      Case{"\"abc\".contains(\"\")", "true"}, Case{"\"abc\".contains('c')", "true"},
                      Case{"\"abc\".starts_with(\"ab\")", "true"},
                      Case{"\"abc\".ends_with('b')", "false"},
                      Case{"\"abc\".ends_with(\"\")", "true"}));

// A negative position counts from the end: sub_string(-3, 2) of "hello" starts at 2 and gives
// "ll". Before the start, index_of and sub_string begin at 0, while get gives unit and set does
// nothing. A negative start in a range is different: it means 0, so -3..2 gives "he". The huge
// length must be cut to what is left, since adding it to the start 1 would overflow a signed
// 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Positions, StringPackage,
    ::testing::Values(
        Case{"[\"abc\".get(0), \"abc\".get(-1), \"abc\".get(3), \"abc\".get(-4)]",
             "['a', 'c', (), ()]"},
        Case{"let s = \"abc\"; s.set(-1, 'x'); s", "\"abx\""},
        Case{"let s = \"abc\"; s.set(5, 'x'); s.set(-4, 'x'); s", "\"abc\""},
        Case{"let s = \"héllo\"; s.set(1, 'e'); s", "\"hello\""},
        Case{"let s = \"hello\"; [s.index_of('l'), s.index_of('l', 3), s.index_of('l', -2), "
             "s.index_of('l', 5), s.index_of('l', -10)]",
             "[2, 3, 3, -1, 2]"},
        Case{"[\"hello\".index_of(\"\"), \"hello\".index_of(\"\", 2), \"\".index_of(\"\")]",
             "[0, 2, -1]"},
        Case{"\"héllo\".index_of(\"llo\")", "2"}, Case{"\"hello\".index_of(\"z\")", "-1"},
        Case{"let s = \"hello\"; [s.sub_string(1, 3), s.sub_string(1), s.sub_string(-3, 2), "
             "s.sub_string(5), s.sub_string(1, 0), s.sub_string(1..=10), s.sub_string(-3..2)]",
             "[\"ell\", \"ello\", \"ll\", \"\", \"\", \"ello\", \"he\"]"},
        Case{"let s = \"hello\"; [s.sub_string(-10, 2), s.sub_string(2..1), s.sub_string(2..=1)]",
             "[\"he\", \"\", \"l\"]"},
        Case{"\"aéb\".sub_string(1, 1)", "\"é\""},
        Case{"\"hello\".sub_string(1, 9223372036854775807)", "\"ello\""},
        Case{"let s = \"hello\"; s.crop(1, 3); s", "\"ell\""},
        Case{"let s = \"hello\"; s.crop(9); s", "\"\""},
        Case{"let s = \"hello\"; s.crop(1, -1); s", "\"\""},
        Case{"let s = \"hello\"; s.crop(1..3); s", "\"el\""},
        Case{"let s = \"hello\"; s.crop(-2); s", "\"lo\""}));

// With a number, split cuts in two at that position; 0 gives the whole text first, as a position
// past the end does, but -9 puts the empty piece first. With a delimiter, the number is the most
// pieces to make, the last one keeping the rest uncut, and 0 acts like 1. split_rev searches from
// the end and lists the pieces in that order. Without arguments runs of white space separate, so
// blanks alone give no pieces, yet an empty text gives one empty piece.
INSTANTIATE_TEST_SUITE_P(
    Splitting, StringPackage,
    ::testing::Values(
        Case{"let s = \"hello\"; [s.split(2), s.split(-2), s.split(0), s.split(-9), s.split(9)]",
             "[[\"he\", \"llo\"], [\"hel\", \"lo\"], [\"hello\", \"\"], [\"\", \"hello\"], "
             "[\"hello\", \"\"]]"},
        Case{"\"a,b,,c,\".split(',')", "[\"a\", \"b\", \"\", \"c\", \"\"]"},
        Case{"\"a,b,,c,\".split(',', 2)", "[\"a\", \"b,,c,\"]"},
        Case{"[\"a,b,,c,\".split(',', 0), \"a,b,,c,\".split(',', 1)]",
             "[[\"a,b,,c,\"], [\"a,b,,c,\"]]"},
        Case{"\"  a  b \".split()", "[\"a\", \"b\"]"}, Case{"\"   \".split()", "[]"},
        Case{"\"\".split()", "[\"\"]"}, Case{"\"a,b,c\".split_rev(',')", "[\"c\", \"b\", \"a\"]"},
        Case{"\"a,b,c\".split_rev(',', 2)", "[\"c\", \"a,b\"]"},
        Case{"[\"aaa\".split(\"aa\"), \"aaa\".split_rev(\"aa\")]",
             "[[\"\", \"a\"], [\"\", \"a\"]]"},
        Case{"\"abc\".split(\"\")", "[\"\", \"a\", \"b\", \"c\", \"\"]"},
        Case{"\"abc\".split(\"\", 3)", "[\"\", \"a\", \"bc\"]"},
        Case{"\"abc\".split(\"x\")", "[\"abc\"]"}, Case{"\"\".split(\",\")", "[\"\"]"},
        Case{"\"a::b::c\".split(\"::\", 2)", "[\"a\", \"b::c\"]"},
        Case{"\"a::b::c\".split_rev(\"::\", 2)", "[\"c\", \"a::b\"]"},
        // one-byte delimiters, counted before the pieces are made
        Case{"[\",a,\".split(\",\"), \"a,b\".split(',', 9), \"a,b,c\".split(',', 3), "
             "\",,\".split(',')]",
             "[[\"\", \"a\", \"\"], [\"a\", \"b\"], [\"a\", \"b\", \"c\"], [\"\", \"\", \"\"]]"},
        Case{"\"xéyéz\".split('é')", "[\"x\", \"y\", \"z\"]"},
        Case{"\"éb\".to_chars()", "['é', 'b']"}, Case{"\"\".to_chars()", "[]"}));

// The size limit holds inside pad: before the change when the length is too large, after
// the filling when the bytes are.
TEST(StringPackageLimits, PadStopsAtTheStringLimit) {
  // Five characters exceed the limit of 4, so the text must still be "ab" after the error. The
  // scope is passed in so that s can be read once the script has failed.
  Engine engine;
  engine.limits.string_size_limit = 4;
  Scope scope;
  auto r = engine.eval("let s = \"ab\"; s.pad(5, '*')", &scope);
  ASSERT_FALSE(r);
  EXPECT_EQ(fmt_eval_error(*r.error()), "Length of string too large (line 1, position 17)");
  EXPECT_EQ(debug_text(*scope.get("s")), "\"ab\"");
  // Five characters pass a limit of 6, but "ab" and three two-byte characters make 8 bytes. The
  // error comes after the filling, and the padded text stays in s.
  Engine six;
  six.limits.string_size_limit = 6;
  Scope after;
  ASSERT_FALSE(six.eval("let s = \"ab\"; s.pad(5, 'é')", &after));
  EXPECT_EQ(debug_text(*after.get("s")), "\"abééé\"");
  // A length this large has to be refused from the number alone, as no memory could hold the
  // filled text.
  Engine huge;
  huge.limits.string_size_limit = 1000;
  EXPECT_TRUE(run("let s = \"\"; s.pad(9223372036854775807, '*'); s", huge).starts_with("error:"));
}

// max and min of two equal texts give back the first argument itself, not the second: which
// one is seen only by the text's storage, so a native reports it.
TEST(StringPackageCompare, EqualTextsGiveTheFirstArgument) {
  static constexpr NativeFnDesc same_storage[] = {
      {"same_storage",
       [](const CallContext &, CallArgs a) -> NativeResult {
         // Compares the addresses of the characters, not the characters, so equal texts in
         // separate blocks give false.
         return Dynamic::from_bool(a[0]->as_string().view().data() ==
                                   a[1]->as_string().view().data());
       },
       fn_flags::global_ns,
       2,
       {type_ids::string, type_ids::string}}};
  Engine engine;
  engine.global_module().register_natives(same_storage);
  // b is built by appending so that it equals a but has its own storage. The first two results,
  // true and false, prove this; without them the other four could pass whichever argument came
  // back.
  EXPECT_EQ(run("let a = \"ab\"; let b = \"a\"; b += \"b\"; [a == b, same_storage(a, b), "
                "same_storage(max(a, b), a), same_storage(min(a, b), a), "
                "same_storage(max(b, a), b), same_storage(min(b, a), b)]",
                engine),
            "[true, false, true, true, true, true]");
}

// The ASCII fast paths must agree with the Unicode tables for every character they take.
TEST(StringPackageUnicode, FastPathsAgreeWithIcu) {
  // Goes through the whole Unicode range. ASSERT ends the test at the first difference instead of
  // reporting up to a million of them.
  for (UChar32 c = 0; c <= 0x10ffff; ++c)
    ASSERT_EQ(is_unicode_white_space(static_cast<char32_t>(c)), bool(u_isUWhiteSpace(c))) << c;
  std::string all;
  for (int c = 1; c < 0x80; ++c)
    all += static_cast<char>(c);
  for (bool upper : {true, false}) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(all);
    // The root locale keeps the expected text independent of the machine's language; Turkish
    // rules, for one, map i differently.
    upper ? u.toUpper(icu::Locale::getRoot()) : u.toLower(icu::Locale::getRoot());
    std::string want;
    u.toUTF8String(want);
    EXPECT_EQ(upper ? text_to_upper(all) : text_to_lower(all), want);
  }
  // Texts beyond ASCII, with mappings that are not one to one: "ﬁ" and "ß" each become two
  // letters, and "ǅ", a single title-case character, has an upper-case form of its own.
  const char *mixed[] = {"İstanbul", "ΣΊΣΥΦΟΣ", "ﬁx", "ǅemal", "straße"};
  for (const char *t : mixed) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(t);
    std::string want;
    u.toUpper(icu::Locale::getRoot()).toUTF8String(want);
    EXPECT_EQ(text_to_upper(t), want) << t;
  }
}

} // namespace
} // namespace scrivel
