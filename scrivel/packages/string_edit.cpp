/*
 * Carries out the script operations that join, edit, measure, search and convert strings. Operands
 * arrive by position in the argument slots; bodies that produce a value return it, while most
 * editing bodies store the new text in slot 0 and return unit. Lengths and cut positions given by
 * scripts count characters, so they are turned into byte offsets before a text is cut, which keeps
 * UTF-8 sequences whole. Where an operand may be a string or a character, TextArg gives one view
 * of both.
 */
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/string_fns.h"
#include "scrivel/packages/string_text_arg.h"
#include "scrivel/packages/unicode_text.h"
#include "scrivel/types/utf8.h"

namespace scrivel {

// Matches are taken from left to right without overlap, and inserted text is not searched again:
// "aaa" with "aa" replaced by "b" gives "ba". An empty pattern puts the replacement before each
// character and at the end, so "ab" with "-" gives "-a-b-".
std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  if (what.empty()) {
    for (std::size_t i = 0; i < text.size();) {
      out += with;
      std::size_t b = i;
      utf8_next(text, i);
      out.append(text.substr(b, i - b));
    }
    out += with;
    return out;
  }
  std::size_t i = 0;
  while (true) {
    std::size_t f = text.find(what, i);
    if (f == std::string_view::npos)
      break;
    out.append(text.substr(i, f - i));
    out += with;
    // Continues behind the match; the pattern is not empty here, so the search moves forward each
    // time.
    i = f + what.size();
  }
  out.append(text.substr(i));
  return out;
}

namespace string_fns {

using pkg::char_count;

namespace {

// The writable text in an argument slot. Editing bodies deliver their result through it, since
// what they return is unit.
ImmutableString &str(Dynamic *v) { return v->string_ref(); }

std::string blob_text(const Blob &b) {
  return utf8_lossy(std::string_view(reinterpret_cast<const char *>(b.data()), b.size()));
}

std::string char_utf8(char32_t c) {
  std::string s;
  append_utf8(s, c);
  return s;
}

} // namespace

// The right operand may be of another type, so its text comes from to_string. If that is empty,
// the left string is returned without joining.
NativeResult add_any(const CallContext &ctx, CallArgs a) {
  ImmutableString t = ctx.value_to_text("to_string", *a[1]);
  if (t.empty())
    return Dynamic::from_string(a[0]->as_string());
  return Dynamic::from_string(ImmutableString::concat(a[0]->as_string().view(), t.view()));
}

NativeResult append_any(const CallContext &ctx, CallArgs a) {
  immutable_string_append(str(a[0]), ctx.value_to_text("to_string", *a[1]));
  return Dynamic();
}

NativeResult any_add(const CallContext &ctx, CallArgs a) {
  ImmutableString t = ctx.value_to_text("to_string", *a[0]);
  const ImmutableString &s = a[1]->as_string();
  if (s.empty())
    return Dynamic::from_string(std::move(t));
  return Dynamic::from_string(ImmutableString::concat(t.view(), s.view()));
}

NativeResult add_text(const CallContext &, CallArgs a) {
  const ImmutableString &x = a[0]->as_string(), &y = a[1]->as_string();
  if (y.empty())
    return Dynamic::from_string(x);
  if (x.empty())
    return Dynamic::from_string(y);
  return Dynamic::from_string(ImmutableString::concat(x.view(), y.view()));
}

NativeResult add_char(const CallContext &, CallArgs a) {
  return Dynamic::from_string(
      ImmutableString::concat(a[0]->as_string().view(), char_utf8(a[1]->as_char())));
}

NativeResult char_add(const CallContext &, CallArgs a) {
  return Dynamic::from_string(
      ImmutableString::concat(char_utf8(a[0]->as_char()), a[1]->as_string().view()));
}

// Joining with unit leaves the string as it is, so it is moved out of its slot.
NativeResult first_itself(const CallContext &, CallArgs a) { return std::move(*a[0]); }
NativeResult second_itself(const CallContext &, CallArgs a) { return std::move(*a[1]); }

NativeResult append_text(const CallContext &, CallArgs a) {
  immutable_string_append(str(a[0]), a[1]->as_string());
  return Dynamic();
}

NativeResult append_char(const CallContext &, CallArgs a) {
  str(a[0]).append(char_utf8(a[1]->as_char()));
  return Dynamic();
}

NativeResult no_change(const CallContext &, CallArgs) { return Dynamic(); }

// Counts characters, where bytes gives the UTF-8 size: for "é" as one code point, len is 1 and
// bytes is 2.
NativeResult len(const CallContext &, CallArgs a) {
  return Dynamic::from_int(char_count(a[0]->as_string().view()));
}
NativeResult is_empty(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(a[0]->as_string().empty());
}
NativeResult bytes(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(a[0]->as_string().size()));
}

// Looks for a match first, so a text without one keeps its value and no new string is built. The
// same body serves characters, by way of remove_char.
NativeResult remove_text(const CallContext &, CallArgs a) {
  TextArg what(*a[1]);
  ImmutableString &s = str(a[0]);
  if (what.view().empty() || s.view().find(what.view()) == std::string_view::npos)
    return Dynamic();
  s = ImmutableString(replace_all(s.view(), what.view(), ""));
  return Dynamic();
}
NativeResult remove_char(const CallContext &ctx, CallArgs a) { return remove_text(ctx, a); }

NativeResult clear(const CallContext &, CallArgs a) {
  if (!a[0]->as_string().empty())
    str(a[0]) = ImmutableString();
  return Dynamic();
}

// Zero and negative lengths clear the text. One longer than the text changes nothing, because
// char_offset then gives the full size. "héllo" cut to 2 characters has its cut at byte 3, as é
// takes two bytes, and becomes "hé".
NativeResult truncate(const CallContext &ctx, CallArgs a) {
  std::int64_t n = a[1]->as_int();
  if (n < 1)
    return clear(ctx, a);
  ImmutableString &s = str(a[0]);
  std::size_t cut = pkg::char_offset(s.view(), n);
  if (cut < s.size())
    s = ImmutableString(s.view().substr(0, cut));
  return Dynamic();
}

NativeResult trim(const CallContext &, CallArgs a) {
  ImmutableString &s = str(a[0]);
  std::string_view v = s.view();
  std::size_t begin = 0, end = v.size();
  for (std::size_t i = 0; i < v.size();) {
    std::size_t at = i;
    if (!is_unicode_white_space(utf8_next(v, i))) {
      begin = at;
      break;
    }
    // In a text of white space alone begin reaches the end, so the loop from the back does not run
    // and the result is empty.
    begin = i;
  }
  // From the back: step to the start of each character.
  while (end > begin) {
    // Bytes of the form 10xxxxxx continue a character. For é, stored as C3 A9, the step goes from
    // A9 back to C3, where decoding can start.
    std::size_t at = end - 1;
    while (at > begin && (static_cast<unsigned char>(v[at]) & 0xc0) == 0x80)
      --at;
    std::size_t j = at;
    if (!is_unicode_white_space(utf8_next(v, j)))
      break;
    end = at;
  }
  if (begin == 0 && end == v.size())
    return Dynamic();
  // v looks into the old text, so the new string is built in full before the assignment replaces
  // s.
  s = ImmutableString(v.substr(begin, end - begin));
  return Dynamic();
}

// An empty text gives unit instead of a character, which is why the table declares the result as
// any. The character is decoded before s is replaced, as v looks into s.
NativeResult pop_char(const CallContext &, CallArgs a) {
  ImmutableString &s = str(a[0]);
  std::string_view v = s.view();
  if (v.empty())
    return Dynamic();
  std::size_t at = v.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(v[at]) & 0xc0) == 0x80)
    --at;
  std::size_t j = at;
  char32_t c = utf8_next(v, j);
  s = ImmutableString(v.substr(0, at));
  return Dynamic::from_char(c);
}

// Takes the last n characters in their original order: "abcde" with 2 returns "de" and keeps
// "abc". With n of zero or less the result is empty and the text stays.
NativeResult pop_chars(const CallContext &, CallArgs a) {
  ImmutableString &s = str(a[0]);
  std::int64_t n = a[1]->as_int();
  if (n <= 0 || s.empty())
    return Dynamic::from_string(ImmutableString());
  std::int64_t count = char_count(s.view());
  if (n >= count) {
    // The whole text moves into the result, so s must be given a new empty string afterwards.
    Dynamic whole = Dynamic::from_string(std::move(s));
    s = ImmutableString();
    return whole;
  }
  std::size_t cut = pkg::char_offset(s.view(), count - n);
  Dynamic tail = Dynamic::from_text(s.view().substr(cut));
  s = ImmutableString(s.view().substr(0, cut));
  return tail;
}

namespace {

// When the mapping changes nothing, the existing string is returned instead of a new one.
NativeResult mapped_text(CallArgs a, bool upper) {
  const ImmutableString &s = a[0]->as_string();
  std::string m = upper ? text_to_upper(s.view()) : text_to_lower(s.view());
  if (m == s.view())
    return Dynamic::from_string(s);
  return Dynamic::from_text(m);
}

} // namespace

NativeResult to_upper(const CallContext &, CallArgs a) { return mapped_text(a, true); }
NativeResult to_lower(const CallContext &, CallArgs a) { return mapped_text(a, false); }
NativeResult make_upper(const CallContext &, CallArgs a) {
  // mapped_text has no error path, so the result is read without a check.
  NativeResult r = mapped_text(a, true);
  str(a[0]) = r->as_string();
  return Dynamic();
}
NativeResult make_lower(const CallContext &, CallArgs a) {
  NativeResult r = mapped_text(a, false);
  str(a[0]) = r->as_string();
  return Dynamic();
}
NativeResult char_to_upper_fn(const CallContext &, CallArgs a) {
  return Dynamic::from_char(char_to_upper(a[0]->as_char()));
}
NativeResult char_to_lower_fn(const CallContext &, CallArgs a) {
  return Dynamic::from_char(char_to_lower(a[0]->as_char()));
}
NativeResult char_make_upper(const CallContext &, CallArgs a) {
  *a[0] = Dynamic::from_char(char_to_upper(a[0]->as_char()));
  return Dynamic();
}
NativeResult char_make_lower(const CallContext &, CallArgs a) {
  *a[0] = Dynamic::from_char(char_to_lower(a[0]->as_char()));
  return Dynamic();
}

// Compares bytes and so respects case. An empty search text counts as found, here and in
// starts_with and ends_with.
NativeResult contains(const CallContext &, CallArgs a) {
  TextArg t(*a[1]);
  return Dynamic::from_bool(a[0]->as_string().view().find(t.view()) != std::string_view::npos);
}
NativeResult starts_with(const CallContext &, CallArgs a) {
  TextArg t(*a[1]);
  return Dynamic::from_bool(a[0]->as_string().view().starts_with(t.view()));
}
NativeResult ends_with(const CallContext &, CallArgs a) {
  TextArg t(*a[1]);
  return Dynamic::from_bool(a[0]->as_string().view().ends_with(t.view()));
}

// An empty text stays empty: without this return, an empty pattern would insert the replacement
// into it.
NativeResult replace(const CallContext &, CallArgs a) {
  ImmutableString &s = str(a[0]);
  if (s.empty())
    return Dynamic();
  TextArg what(*a[1]), with(*a[2]);
  s = ImmutableString(replace_all(s.view(), what.view(), with.view()));
  return Dynamic();
}

NativeResult pad(const CallContext &ctx, CallArgs a) {
  std::int64_t n = a[1]->as_int();
  if (n < 1)
    return Dynamic();
  // A limit of 0 means no bound. A character takes at least one byte, so a length above the byte
  // limit can be refused before anything is built.
  std::uint64_t limit = pkg::max_string_bytes(ctx);
  if (limit && static_cast<std::uint64_t>(n) > limit)
    return pkg::fail(err_data_too_large("Length of string"));
  ImmutableString &s = str(a[0]);
  std::int64_t have = char_count(s.view());
  if (have >= n)
    return Dynamic();
  TextArg fill(*a[2]);
  // An empty fill can never reach the length: the text stays as it is.
  if (fill.view().empty())
    return Dynamic();
  std::int64_t fill_chars = char_count(fill.view());
  std::string out(s.view());
  // Whole fills are added first, then the leading part of one more. "ab" padded to 7 with "xyz"
  // lacks 5: one fill leaves 2, which "xy" covers, giving "abxyzxy".
  std::int64_t missing = n - have;
  while (missing >= fill_chars) {
    out += fill.view();
    missing -= fill_chars;
  }
  out += fill.view().substr(0, pkg::char_offset(fill.view(), missing));
  s = ImmutableString(out);
  // The first check counted characters; characters of several bytes can still take the text over
  // the byte limit.
  if (limit && s.size() > limit)
    return pkg::fail(err_data_too_large("Length of string"));
  return Dynamic();
}

// Orders by bytes, so "Z" comes before "a". On a tie both max_text and min_text return the first
// operand.
NativeResult max_text(const CallContext &, CallArgs a) {
  return a[0]->as_string().view() < a[1]->as_string().view() ? std::move(*a[1]) : std::move(*a[0]);
}
NativeResult min_text(const CallContext &, CallArgs a) {
  return a[0]->as_string().view() <= a[1]->as_string().view() ? std::move(*a[0]) : std::move(*a[1]);
}
NativeResult max_char(const CallContext &, CallArgs a) {
  return Dynamic::from_char(std::max(a[0]->as_char(), a[1]->as_char()));
}
NativeResult min_char(const CallContext &, CallArgs a) {
  return Dynamic::from_char(std::min(a[0]->as_char(), a[1]->as_char()));
}

NativeResult add_blob(const CallContext &, CallArgs a) {
  return Dynamic::from_string(
      ImmutableString::concat(a[0]->as_string().view(), blob_text(a[1]->as_blob())));
}
NativeResult append_blob(const CallContext &, CallArgs a) {
  if (!a[1]->as_blob().empty())
    str(a[0]).append(blob_text(a[1]->as_blob()));
  return Dynamic();
}
NativeResult blob_add(const CallContext &, CallArgs a) {
  return Dynamic::from_string(
      ImmutableString::concat(blob_text(a[0]->as_blob()), a[1]->as_string().view()));
}
// Copies the UTF-8 bytes as they are, so é becomes two entries.
NativeResult to_blob(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  return Dynamic::from_blob(Blob(s.begin(), s.end()));
}

} // namespace string_fns
} // namespace scrivel
