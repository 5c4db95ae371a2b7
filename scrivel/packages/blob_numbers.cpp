/*
 * Reads and writes integers, floats and text in a selected portion of a blob. The exported number
 * functions only pick a byte order and hand over to parse_int, parse_float or write, which share
 * read8 and write8 and treat both number types as 64 raw bits. blob_portion turns the script's
 * start and length or range into an offset and a count. Writes change the blob in place, never
 * grow it and return a default Dynamic.
 */
#include "scrivel/packages/blob_fns.h"
#include "scrivel/packages/blob_portion.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace scrivel::blob_fns {

namespace {

// Up to 8 selected bytes into the low-addressed end of a zeroed buffer.
std::uint64_t read8(const Blob &b, BlobPortion p, bool big) {
  // Zeroes stand in for bytes the portion lacks. Bytes 01 02 read as 0x0201 little-endian, but as
  // 0x0102000000000000 big-endian, since the first byte is then the most significant of eight.
  unsigned char buf[8] = {};
  std::size_t k = std::min<std::size_t>(p.count, 8);
  std::memcpy(buf, b.data() + p.from, k);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i)
    v |= std::uint64_t{buf[big ? 7 - i : i]} << (8 * i);
  return v;
}

void write8(Blob &b, BlobPortion p, std::uint64_t v, bool big) {
  unsigned char buf[8];
  for (int i = 0; i < 8; ++i)
    buf[big ? 7 - i : i] = static_cast<unsigned char>(v >> (8 * i));
  // A portion under 8 bytes takes the front of the buffer: the low bytes of the value in
  // little-endian order, the high ones in big-endian.
  std::memcpy(b.data() + p.from, buf, std::min<std::size_t>(p.count, 8));
}

// The value to write comes last, so it is cut off before blob_portion could take it for a length.
CallArgs portion_args(CallArgs a) { return a.first(a.size() - 1); }

NativeResult parse_int(CallArgs a, bool big) {
  const Blob &b = a[0]->as_blob();
  BlobPortion p = blob_portion(a, b.size());
  if (p.empty())
    return Dynamic::from_int(0);
  // The cast keeps the bit pattern: eight FF bytes give -1.
  return Dynamic::from_int(static_cast<std::int64_t>(read8(b, p, big)));
}

NativeResult parse_float(CallArgs a, bool big) {
  const Blob &b = a[0]->as_blob();
  BlobPortion p = blob_portion(a, b.size());
  if (p.empty())
    return Dynamic::from_float(0.0);
  return Dynamic::from_float(std::bit_cast<double>(read8(b, p, big)));
}

NativeResult write(CallArgs a, std::uint64_t v, bool big) {
  Blob &b = a[0]->as_blob();
  BlobPortion p = blob_portion(portion_args(a), b.size());
  if (!p.empty())
    write8(b, p, v, big);
  return Dynamic();
}

std::uint64_t int_bits(const Dynamic *v) { return static_cast<std::uint64_t>(v->as_int()); }
std::uint64_t float_bits(const Dynamic *v) { return std::bit_cast<std::uint64_t>(v->as_float()); }

} // namespace

NativeResult parse_le_int(const CallContext &, CallArgs a) { return parse_int(a, false); }
NativeResult parse_be_int(const CallContext &, CallArgs a) { return parse_int(a, true); }
NativeResult parse_le_float(const CallContext &, CallArgs a) { return parse_float(a, false); }
NativeResult parse_be_float(const CallContext &, CallArgs a) { return parse_float(a, true); }
NativeResult write_le_int(const CallContext &, CallArgs a) {
  return write(a, int_bits(a[a.size() - 1]), false);
}
NativeResult write_be_int(const CallContext &, CallArgs a) {
  return write(a, int_bits(a[a.size() - 1]), true);
}
NativeResult write_le_float(const CallContext &, CallArgs a) {
  return write(a, float_bits(a[a.size() - 1]), false);
}
NativeResult write_be_float(const CallContext &, CallArgs a) {
  return write(a, float_bits(a[a.size() - 1]), true);
}

NativeResult write_utf8(const CallContext &, CallArgs a) {
  Blob &b = a[0]->as_blob();
  std::string_view s = a[a.size() - 1]->as_string().view();
  BlobPortion p = blob_portion(portion_args(a), b.size());
  if (p.empty() || s.empty())
    return Dynamic();
  // The smaller size wins, so portion bytes past the end of the text keep their old values.
  std::memcpy(b.data() + p.from, s.data(), std::min(p.count, s.size()));
  return Dynamic();
}

// Characters above 127 are skipped and take no byte.
NativeResult write_ascii(const CallContext &, CallArgs a) {
  Blob &b = a[0]->as_blob();
  std::string_view s = a[a.size() - 1]->as_string().view();
  BlobPortion p = blob_portion(portion_args(a), b.size());
  if (p.empty() || s.empty())
    return Dynamic();
  std::size_t limit = std::min(p.count, s.size()), written = 0;
  for (std::size_t i = 0; i < s.size() && written < limit;) {
    // utf8_next moves i forward, while written counts only stored bytes: "aéb" in a 2-byte portion
    // stores a and b.
    char32_t c = utf8_next(s, i);
    if (c < 128)
      b[p.from + written++] = static_cast<std::uint8_t>(c);
  }
  return Dynamic();
}

} // namespace scrivel::blob_fns
