#include "scrivel/eval/interp.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/standard.h"

namespace scrivel {

namespace {

using namespace type_ids;
constexpr std::uint8_t M = fn_flags::method;

// The limit is checked against the asked length, not the growth: a pad beyond it is refused
// even when the blob is already that long.
NativeResult blob_pad(const CallContext &ctx, CallArgs a) {
  Blob &b = a[0]->as_blob();
  std::int64_t len = a[1]->as_int();
  if (len < 1)
    return Dynamic();
  std::uint64_t cap = ctx.interp.bounds.array_items;
  if (cap && static_cast<std::uint64_t>(len) > cap)
    return std::unexpected(err_data_too_large("Size of BLOB"));
  if (static_cast<std::uint64_t>(len) > b.size())
    b.resize(static_cast<std::size_t>(len), static_cast<std::uint8_t>(a[2]->as_int() & 0xff));
  return Dynamic();
}

NativeResult blob_split(const CallContext &, CallArgs a) {
  Blob &b = a[0]->as_blob();
  const std::int64_t n = static_cast<std::int64_t>(b.size());
  std::int64_t start = a[1]->as_int();
  if (start < 0)
    start = start < -n ? 0 : n + start;
  if (n == 0 || start >= n)
    return Dynamic::from_blob({});
  Blob tail(b.begin() + start, b.end());
  b.resize(static_cast<std::size_t>(start));
  return Dynamic::from_blob(std::move(tail));
}

constexpr NativeFnDesc table[] = {
    {"pad", blob_pad, M, 3, {blob, integer, integer}},
    {"split", blob_split, M, 2, {blob, integer}},
};

} // namespace

void register_blob_resize(ScriptModule &m) { m.register_natives(table); }

} // namespace scrivel
