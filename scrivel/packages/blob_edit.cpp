#include "scrivel/packages/blob_fns.h"
#include "scrivel/packages/blob_portion.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/tokenizer/string_literal.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <limits>

namespace scrivel {

BlobPortion blob_portion(CallArgs a, std::size_t n) {
  pkg::StartLen sl;
  if (a[1]->is_int())
    sl = {a[1]->as_int(), a.size() > 2 && a[2]->is_int()
                              ? a[2]->as_int()
                              : std::numeric_limits<std::int64_t>::max()};
  else if (a[1]->as_host().host_type_id() == type_ids::exclusive_range)
    sl = pkg::exclusive_start_len(pkg::exclusive_arg(a[1]));
  else
    sl = pkg::inclusive_start_len(pkg::inclusive_arg(a[1]));
  std::int64_t size = static_cast<std::int64_t>(n);
  std::int64_t s = pkg::start_from_end(sl.start, size);
  if (sl.len < 1)
    return {static_cast<std::size_t>(std::min(s, size)), 0, false};
  if (s >= size)
    return {n, 0, true};
  return {static_cast<std::size_t>(s), static_cast<std::size_t>(std::min(sl.len, size - s))};
}

namespace blob_fns {

namespace {

Blob &bytes(Dynamic *v) { return v->as_blob(); }
std::uint8_t byte_of(const Dynamic *v) { return static_cast<std::uint8_t>(v->as_int() & 0xff); }

// A single index: negative from the end and clamped to the front; n when outside.
std::size_t index_of(std::int64_t i, std::size_t n) {
  std::int64_t s = pkg::start_from_end(i, static_cast<std::int64_t>(n));
  return s >= static_cast<std::int64_t>(n) ? n : static_cast<std::size_t>(s);
}

EvalErrorPtr too_large(const CallContext &ctx, std::int64_t len, const char *what) {
  std::uint64_t cap = pkg::max_array_items(ctx);
  if (cap && static_cast<std::uint64_t>(len) > cap)
    return err_data_too_large(what);
  return nullptr;
}

} // namespace

NativeResult make_empty(const CallContext &, CallArgs) { return Dynamic::from_blob({}); }

// Refused before it is allocated when it is larger than the engine allows.
NativeResult make(const CallContext &ctx, CallArgs a) {
  std::int64_t len = a[0]->as_int();
  if (len < 1)
    return Dynamic::from_blob({});
  if (EvalErrorPtr e = too_large(ctx, len, "Size of array/BLOB"))
    return pkg::fail(std::move(e));
  return Dynamic::from_blob(Blob(static_cast<std::size_t>(len), a.size() > 1 ? byte_of(a[1]) : 0));
}

NativeResult to_array(const CallContext &, CallArgs a) {
  Array out;
  out.reserve(bytes(a[0]).size());
  for (std::uint8_t b : bytes(a[0]))
    out.push_back(Dynamic::from_int(b));
  return Dynamic::from_array(std::move(out));
}

NativeResult as_string(const CallContext &, CallArgs a) {
  const Blob &b = bytes(a[0]);
  return Dynamic::from_text(
      utf8_lossy(std::string_view(reinterpret_cast<const char *>(b.data()), b.size())));
}

NativeResult len(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(bytes(a[0]).size()));
}
NativeResult is_empty(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(bytes(a[0]).empty());
}
NativeResult contains(const CallContext &, CallArgs a) {
  const Blob &b = bytes(a[0]);
  return Dynamic::from_bool(std::find(b.begin(), b.end(), byte_of(a[1])) != b.end());
}

NativeResult get(const CallContext &, CallArgs a) {
  const Blob &b = bytes(a[0]);
  std::size_t i = index_of(a[1]->as_int(), b.size());
  return Dynamic::from_int(i < b.size() ? b[i] : 0);
}

NativeResult set(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  std::size_t i = index_of(a[1]->as_int(), b.size());
  if (i < b.size())
    b[i] = byte_of(a[2]);
  return Dynamic();
}

// Refused before it grows, as an array's push is: the failed run leaves the blob as it was.
NativeResult push(const CallContext &ctx, CallArgs a) {
  if (EvalErrorPtr e =
          too_large(ctx, static_cast<std::int64_t>(bytes(a[0]).size()) + 1, "Size of array/BLOB"))
    return pkg::fail(std::move(e));
  bytes(a[0]).push_back(byte_of(a[1]));
  return Dynamic();
}

NativeResult append_blob(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  Blob &more = bytes(a[1]);
  if (more.empty())
    return Dynamic();
  if (b.empty())
    b = std::move(more);
  else
    b.insert(b.end(), more.begin(), more.end());
  return Dynamic();
}

NativeResult append_text(const CallContext &, CallArgs a) {
  std::string_view s = a[1]->as_string().view();
  bytes(a[0]).insert(bytes(a[0]).end(), s.begin(), s.end());
  return Dynamic();
}

NativeResult append_char(const CallContext &, CallArgs a) {
  std::string s;
  append_utf8(s, a[1]->as_char());
  bytes(a[0]).insert(bytes(a[0]).end(), s.begin(), s.end());
  return Dynamic();
}

NativeResult insert(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  std::size_t i = index_of(a[1]->as_int(), b.size());
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(i), byte_of(a[2]));
  return Dynamic();
}

// The asked length is measured, not the growth: a pad beyond the limit is refused even when
// the blob is already that long.
NativeResult pad(const CallContext &ctx, CallArgs a) {
  Blob &b = bytes(a[0]);
  std::int64_t len = a[1]->as_int();
  if (len < 1)
    return Dynamic();
  if (EvalErrorPtr e = too_large(ctx, len, "Size of BLOB"))
    return pkg::fail(std::move(e));
  if (static_cast<std::uint64_t>(len) > b.size())
    b.resize(static_cast<std::size_t>(len), byte_of(a[2]));
  return Dynamic();
}

NativeResult pop(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  if (b.empty())
    return Dynamic::from_int(0);
  std::uint8_t v = b.back();
  b.pop_back();
  return Dynamic::from_int(v);
}

NativeResult shift(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  if (b.empty())
    return Dynamic::from_int(0);
  std::uint8_t v = b.front();
  b.erase(b.begin());
  return Dynamic::from_int(v);
}

// Unlike get and insert, an index before the start is not clipped to the first byte: it is
// outside the blob, so nothing goes.
NativeResult remove(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  auto i = pkg::element_index(a[1]->as_int(), static_cast<std::int64_t>(b.size()));
  if (!i)
    return Dynamic::from_int(0);
  std::uint8_t v = b[static_cast<std::size_t>(*i)];
  b.erase(b.begin() + static_cast<std::ptrdiff_t>(*i));
  return Dynamic::from_int(v);
}

NativeResult clear(const CallContext &, CallArgs a) {
  bytes(a[0]).clear();
  return Dynamic();
}

NativeResult truncate(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  std::int64_t n = a[1]->as_int();
  if (n < 1)
    b.clear();
  else if (static_cast<std::uint64_t>(n) < b.size())
    b.resize(static_cast<std::size_t>(n));
  return Dynamic();
}

NativeResult chop(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  std::int64_t n = a[1]->as_int();
  if (n < 1)
    b.clear();
  else if (static_cast<std::uint64_t>(n) < b.size())
    b.erase(b.begin(), b.end() - n);
  return Dynamic();
}

NativeResult reverse(const CallContext &, CallArgs a) {
  std::reverse(bytes(a[0]).begin(), bytes(a[0]).end());
  return Dynamic();
}

NativeResult splice(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  Blob &with = bytes(a[a.size() - 1]);
  if (b.empty()) {
    b = std::move(with);
    return Dynamic();
  }
  BlobPortion p = blob_portion(a.first(a.size() - 1), b.size());
  if (p.empty()) {
    b.insert(b.end(), with.begin(), with.end());
    return Dynamic();
  }
  auto at = b.begin() + static_cast<std::ptrdiff_t>(p.from);
  b.erase(at, at + static_cast<std::ptrdiff_t>(p.count));
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(p.from), with.begin(), with.end());
  return Dynamic();
}

NativeResult extract(const CallContext &, CallArgs a) {
  const Blob &b = bytes(a[0]);
  BlobPortion p = blob_portion(a, b.size());
  auto at = b.begin() + static_cast<std::ptrdiff_t>(p.from);
  return Dynamic::from_blob(Blob(at, at + static_cast<std::ptrdiff_t>(p.count)));
}

NativeResult split(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  std::size_t i = index_of(a[1]->as_int(), b.size());
  if (b.empty() || i >= b.size())
    return Dynamic::from_blob({});
  if (i == 0) {
    Blob all = std::move(b);
    b.clear();
    return Dynamic::from_blob(std::move(all));
  }
  Blob tail(b.begin() + static_cast<std::ptrdiff_t>(i), b.end());
  b.resize(i);
  return Dynamic::from_blob(std::move(tail));
}

NativeResult drain(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  BlobPortion p = blob_portion(a, b.size());
  auto at = b.begin() + static_cast<std::ptrdiff_t>(p.from);
  Blob out(at, at + static_cast<std::ptrdiff_t>(p.count));
  b.erase(at, at + static_cast<std::ptrdiff_t>(p.count));
  return Dynamic::from_blob(std::move(out));
}

NativeResult retain(const CallContext &, CallArgs a) {
  Blob &b = bytes(a[0]);
  BlobPortion p = blob_portion(a, b.size());
  if (b.empty() || (p.empty() && !p.past_end))
    return Dynamic::from_blob({});
  auto at = b.begin() + static_cast<std::ptrdiff_t>(p.from);
  Blob out(b.begin(), at);
  out.insert(out.end(), at + static_cast<std::ptrdiff_t>(p.count), b.end());
  Blob kept(at, at + static_cast<std::ptrdiff_t>(p.count));
  b = std::move(kept);
  return Dynamic::from_blob(std::move(out));
}

} // namespace blob_fns
} // namespace scrivel
