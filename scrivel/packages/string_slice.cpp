/*
 * Finds, reads, replaces, slices and splits text by character position, although the text is
 * stored as UTF-8 bytes. Positions from the script become byte offsets through char_offset, and
 * byte offsets that a search finds become character counts through chars_before. sub_string and
 * crop share slice_args, which brings their argument forms to a start and a length, and slice_of,
 * which turns those into a byte range. The delimiter splits go through split_by, which hands the
 * work to pieces or pieces_rev. set and crop write the new text back into their first argument;
 * the others return a new value.
 */
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/string_fns.h"
#include "scrivel/packages/string_text_arg.h"
#include "scrivel/packages/unicode_text.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <limits>

namespace scrivel::string_fns {

using pkg::char_count;
using pkg::char_offset;

namespace {

// Turns a byte offset into a character position, so byte must lie on a character boundary. In "éa"
// the "a" is found at byte 2, and the two bytes before it count as 1 character.
std::int64_t chars_before(std::string_view s, std::size_t byte) {
  return char_count(s.substr(0, byte));
}

// Start and length of a slice after the position rules; none when nothing is selected.
bool slice_of(std::string_view s, std::int64_t start, std::int64_t len, std::size_t &from,
              std::size_t &to) {
  // A negative length selects nothing, just as 0 does; it does not count backwards.
  if (s.empty() || len < 1)
    return false;
  std::int64_t n = char_count(s);
  if (start >= n)
    return false;
  std::int64_t first = pkg::start_from_end(start, n);
  std::int64_t count = len;
  // Compared with what is left after first, since first + len could overflow for a huge len. With
  // n = 5, first = 3 and len = 10, the count becomes 2.
  if (count > n - first)
    count = n - first;
  from = char_offset(s, first);
  // The second offset is measured within the rest of the text, so from has to be added to it.
  to = from + char_offset(s.substr(from), count);
  return true;
}

// The start and length of the four argument forms of sub_string and crop.
pkg::StartLen slice_args(CallArgs a) {
  if (a.size() == 3)
    return {a[1]->as_int(), a[2]->as_int()};
  if (a[1]->is_int()) {
    // The rest of the text: its byte length, never fewer than its characters.
    return {a[1]->as_int(), static_cast<std::int64_t>(a[0]->as_string().size())};
  }
  if (a[1]->as_host().host_type_id() == type_ids::exclusive_range)
    return pkg::exclusive_start_len(pkg::exclusive_arg(a[1]));
  // Whatever host value is not an exclusive range is read as an inclusive one, so callers may pass
  // no other host type here.
  return pkg::inclusive_start_len(pkg::inclusive_arg(a[1]));
}

Dynamic text_piece(std::string_view s) {
  return s.empty() ? Dynamic::from_string(ImmutableString()) : Dynamic::from_text(s);
}

// The pieces of one split, short ones that repeat (fields, words) made once and shared, as the
// texts' counts allow: a text never changes, so the sharing shows only in memory. Not while a
// value meter is set, which would count the shared bytes once.
class PieceMaker {
public:
  // Each of the 16 slots holds the last piece that hashed to it. A piece that lands on an occupied
  // slot replaces the text there, so a collision costs one new string and nothing else.
  Dynamic make(std::string_view piece) {
    if (piece.empty() || piece.size() > max_shared || value_meter)
      return text_piece(piece);
    // The hash only chooses a slot. It is unsigned, so its multiplication wraps around without
    // undefined behaviour.
    std::uint32_t h = 2166136261u;
    for (char c : piece)
      h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    ImmutableString &held = recent_[h % std::size(recent_)];
    // Different pieces can share a slot, so the text comparison decides whether the held string
    // may be reused.
    if (held.view() != piece)
      held = ImmutableString(piece);
    return Dynamic::from_string(held);
  }

private:
  static constexpr std::size_t max_shared = 32;
  ImmutableString recent_[16];
};

// Splits from the front. A negative segments sets no limit; otherwise it is the greatest number of
// pieces, and split_by has already dealt with 0 and 1. The last allowed piece keeps the unsplit
// rest: "a,b,c" at "," with 2 segments gives "a" and "b,c".
Array pieces(std::string_view s, std::string_view delim, std::int64_t segments) {
  Array out;
  PieceMaker maker;
  std::size_t i = 0;
  if (delim.empty()) {
    // Every character boundary, both ends included.
    out.push_back(text_piece(""));
    // The empty piece for the front boundary already counts towards the limit. "ab" without a
    // limit gives "", "a", "b", "", and with 2 segments it gives "" and "ab".
    while (i < s.size() && (segments < 0 || static_cast<std::int64_t>(out.size()) < segments)) {
      std::size_t b = i;
      utf8_next(s, i);
      // One place is left, so the piece runs from b, before the character just read, to the end of
      // the text.
      if (segments >= 0 && static_cast<std::int64_t>(out.size()) + 1 == segments) {
        out.push_back(maker.make(s.substr(b)));
        return out;
      }
      out.push_back(maker.make(s.substr(b, i - b)));
    }
    if (segments < 0 || static_cast<std::int64_t>(out.size()) < segments)
      out.push_back(text_piece(""));
    return out;
  }
  if (delim.size() == 1) {
    // One byte: the pieces are counted first (one pass the compiler vectorizes), so that the
    // array is made once at its size rather than regrown while a long text is split.
    const char d = delim[0];
    std::size_t n = static_cast<std::size_t>(std::count(s.begin(), s.end(), d)) + 1;
    // The limit caps the reservation too, so a long text with many delimiters does not reserve
    // places that stay unused.
    if (segments >= 0)
      n = std::min(n, static_cast<std::size_t>(segments));
    out.reserve(n);
    // Stops one piece short of the limit, because the rest of the text is added after the loop in
    // any case.
    while (segments < 0 || static_cast<std::int64_t>(out.size()) + 1 < segments) {
      std::size_t f = s.find(d, i);
      if (f == std::string_view::npos)
        break;
      out.push_back(maker.make(s.substr(i, f - i)));
      i = f + 1;
    }
    out.push_back(maker.make(s.substr(i)));
    return out;
  }
  while (segments < 0 || static_cast<std::int64_t>(out.size()) + 1 < segments) {
    std::size_t f = s.find(delim, i);
    if (f == std::string_view::npos)
      break;
    out.push_back(maker.make(s.substr(i, f - i)));
    // Searching on behind the whole delimiter keeps matches from overlapping: "aaaa" at "aa" gives
    // three empty pieces.
    i = f + delim.size();
  }
  out.push_back(maker.make(s.substr(i)));
  return out;
}

// Splits from the back, so the pieces come out last first and a limit leaves the front unsplit:
// "a,b,c" at "," with 2 segments gives "c" and "a,b". end is the byte just behind the part not yet
// split.
Array pieces_rev(std::string_view s, std::string_view delim, std::int64_t segments) {
  Array out;
  PieceMaker maker;
  std::size_t end = s.size();
  if (delim.empty()) {
    out.push_back(text_piece(""));
    while (end > 0 && (segments < 0 || static_cast<std::int64_t>(out.size()) < segments)) {
      std::size_t at = end - 1;
      // UTF-8 continuation bytes have the form 10xxxxxx; stepping back over them reaches the first
      // byte of the character that ends at end.
      while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xc0) == 0x80)
        --at;
      if (segments >= 0 && static_cast<std::int64_t>(out.size()) + 1 == segments) {
        out.push_back(maker.make(s.substr(0, end)));
        return out;
      }
      out.push_back(maker.make(s.substr(at, end - at)));
      end = at;
    }
    if (segments < 0 || static_cast<std::int64_t>(out.size()) < segments)
      out.push_back(text_piece(""));
    return out;
  }
  while (segments < 0 || static_cast<std::int64_t>(out.size()) + 1 < segments) {
    // Without this check the unsigned subtraction below would wrap around once less text than one
    // delimiter is left, and the search would cover text already split off.
    if (end < delim.size())
      break;
    // rfind limits where a match begins, so the delimiter's length is taken off to make the match
    // end no later than end.
    std::size_t f = s.rfind(delim, end - delim.size());
    if (f == std::string_view::npos)
      break;
    out.push_back(maker.make(s.substr(f + delim.size(), end - f - delim.size())));
    end = f;
  }
  out.push_back(maker.make(s.substr(0, end)));
  return out;
}

// A negative segments means no limit. delim has to outlive the calls below, since its view may
// point into the string it owns.
NativeResult split_by(CallArgs a, std::int64_t segments, bool rev) {
  std::string_view s = a[0]->as_string().view();
  TextArg delim(*a[1]);
  Array one;
  // A limit of 0 acts like 1: the array holds the whole text and is never empty.
  if (segments >= 0 && segments <= 1) {
    one.push_back(a[0]->clone());
    return Dynamic::from_array(std::move(one));
  }
  // An empty text stays one piece even with an empty delimiter, where pieces would give two empty
  // ones.
  if (s.empty() || (!delim.view().empty() && s.find(delim.view()) == std::string_view::npos)) {
    one.push_back(a[0]->clone());
    return Dynamic::from_array(std::move(one));
  }
  return Dynamic::from_array(rev ? pieces_rev(s, delim.view(), segments)
                                 : pieces(s, delim.view(), segments));
}

} // namespace

NativeResult index_of(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  // An empty text answers -1 even when the text looked for is empty too; in any other text an
  // empty one is found at 0.
  if (s.empty())
    return Dynamic::from_int(-1);
  TextArg find(*a[1]);
  std::size_t f = s.find(find.view());
  return Dynamic::from_int(f == std::string_view::npos ? -1 : chars_before(s, f));
}

NativeResult index_of_from(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  if (s.empty())
    return Dynamic::from_int(-1);
  std::int64_t start = a[2]->as_int();
  std::int64_t n = char_count(s);
  if (start >= n)
    return Dynamic::from_int(-1);
  start = pkg::start_from_end(start, n);
  TextArg find(*a[1]);
  // The search begins at start, but the answer still counts characters from the beginning of the
  // text.
  std::size_t f = s.find(find.view(), char_offset(s, start));
  return Dynamic::from_int(f == std::string_view::npos ? -1 : chars_before(s, f));
}

NativeResult get(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  const auto i = pkg::element_index(a[1]->as_int(), char_count(s));
  if (!i)
    return Dynamic();
  std::size_t at = char_offset(s, *i);
  return Dynamic::from_char(utf8_next(s, at));
}

// Replaces one character in place. The new character may take a different number of bytes, so the
// text is rebuilt from the part before it, the character and the part after it. A position for
// which element_index gives nothing leaves the text as it was, without an error.
NativeResult set(const CallContext &, CallArgs a) {
  ImmutableString &str = a[0]->string_ref();
  std::string_view s = str.view();
  const auto i = pkg::element_index(a[1]->as_int(), char_count(s));
  if (!i)
    return Dynamic();
  std::size_t at = char_offset(s, *i), next = at;
  utf8_next(s, next);
  std::string out(s.substr(0, at));
  append_utf8(out, a[2]->as_char());
  out.append(s.substr(next));
  // Assigned last, because s views the old text of str and is read until out is complete.
  str = ImmutableString(out);
  return Dynamic();
}

NativeResult sub_string(const CallContext &, CallArgs a) {
  pkg::StartLen sl = slice_args(a);
  std::string_view s = a[0]->as_string().view();
  std::size_t from, to;
  if (!slice_of(s, sl.start, sl.len, from, to))
    return Dynamic::from_string(ImmutableString());
  // A slice that covers everything hands back the string itself instead of making a new one from
  // its bytes.
  if (from == 0 && to == s.size())
    return Dynamic::from_string(a[0]->as_string());
  return Dynamic::from_text(s.substr(from, to - from));
}

NativeResult crop(const CallContext &, CallArgs a) {
  pkg::StartLen sl = slice_args(a);
  ImmutableString &str = a[0]->string_ref();
  std::string_view s = str.view();
  if (s.empty())
    return Dynamic();
  std::size_t from, to;
  // A slice that selects nothing empties the text; it does not leave it unchanged.
  if (!slice_of(s, sl.start, sl.len, from, to)) {
    str = ImmutableString();
    return Dynamic();
  }
  if (from != 0 || to != s.size())
    str = ImmutableString(s.substr(from, to - from));
  return Dynamic();
}

NativeResult split_at(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  std::int64_t i = a[1]->as_int();
  std::size_t cut;
  if (i > 0) {
    cut = char_offset(s, i);
  } else {
    std::int64_t n = char_count(s);
    // The distance from the end, formed so that the lowest 64-bit integer, whose negation does not
    // fit, works as well. For i = -2 it is 1 + 1 = 2, and in a text of 5 characters the cut falls
    // after the third.
    std::uint64_t m = i == 0 ? 0 : static_cast<std::uint64_t>(-(i + 1)) + 1;
    // A distance greater than the text's length cuts at 0, so the first piece is empty and the
    // second is the whole text.
    cut = m > static_cast<std::uint64_t>(n) ? 0 : char_offset(s, n - static_cast<std::int64_t>(m));
  }
  Array out;
  out.push_back(text_piece(s.substr(0, cut)));
  out.push_back(text_piece(s.substr(cut)));
  return Dynamic::from_array(std::move(out));
}

NativeResult to_chars(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  Array out;
  out.reserve(static_cast<std::size_t>(char_count(s)));
  for (std::size_t i = 0; i < s.size();)
    out.push_back(Dynamic::from_char(utf8_next(s, i)));
  return Dynamic::from_array(std::move(out));
}

NativeResult split_white(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  Array out;
  // The empty string is one (empty) piece, as at a delimiter; white space alone is none.
  if (s.empty()) {
    out.push_back(Dynamic::from_string(a[0]->as_string()));
    return Dynamic::from_array(std::move(out));
  }
  // begin is the first byte of the word being read, or npos between words. Runs of white space
  // therefore give no empty pieces: " a  b " gives "a" and "b".
  std::size_t i = 0, begin = std::string_view::npos;
  while (i < s.size()) {
    std::size_t at = i;
    bool white = is_unicode_white_space(utf8_next(s, i));
    if (white && begin != std::string_view::npos) {
      out.push_back(Dynamic::from_text(s.substr(begin, at - begin)));
      begin = std::string_view::npos;
    } else if (!white && begin == std::string_view::npos) {
      begin = at;
    }
  }
  // A word that reaches the end of the text has no white space behind it to close it.
  if (begin != std::string_view::npos)
    out.push_back(Dynamic::from_text(s.substr(begin)));
  return Dynamic::from_array(std::move(out));
}

NativeResult split(const CallContext &, CallArgs a) { return split_by(a, -1, false); }
// A negative limit is raised to 0, since split_by would take it as no limit; -3 thus gives the
// whole text as one piece.
NativeResult split_n(const CallContext &, CallArgs a) {
  return split_by(a, a[2]->as_int() < 0 ? 0 : a[2]->as_int(), false);
}
NativeResult split_rev(const CallContext &, CallArgs a) { return split_by(a, -1, true); }
// The limit is raised to 0 here for the same reason as in split_n.
NativeResult split_rev_n(const CallContext &, CallArgs a) {
  return split_by(a, a[2]->as_int() < 0 ? 0 : a[2]->as_int(), true);
}

} // namespace scrivel::string_fns
