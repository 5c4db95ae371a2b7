/*
 * Registers the basic blob natives: length, push and the constructors. The functions that grow or
 * allocate compare the resulting size with the array_items bound first, so a refused push leaves
 * the blob unchanged. Fill and pushed values are integers cut to one byte.
 */
#include "scrivel/api/engine.h"
#include "scrivel/api/json_text.h"
#include "scrivel/eval/interp.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

using namespace type_ids;
constexpr std::uint8_t P = fn_flags::pure;
constexpr std::uint8_t M = fn_flags::method;
constexpr std::uint8_t G = fn_flags::global_ns;

NativeResult blob_len(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(a[0]->as_blob().size()));
}

NativeResult blob_push(const CallContext &ctx, CallArgs a) {
  Blob &b = a[0]->as_blob();
  std::uint64_t cap = ctx.interp.bounds.array_items;
  // A bound of 0 means no limit. With a bound of 4, a blob of 3 bytes accepts one more and a blob
  // of 4 is refused.
  if (cap && b.size() + 1 > cap)
    return std::unexpected(err_data_too_large("Size of array/BLOB"));
  // Only the low 8 bits count: 300 stores 44 and -1 stores 255.
  b.push_back(static_cast<std::uint8_t>(a[1]->as_int() & 0xff));
  return Dynamic();
}

NativeResult blob_empty(const CallContext &, CallArgs) { return Dynamic::from_blob({}); }

// A blob is refused before it is allocated when it is larger than the engine allows.
NativeResult blob_make(const CallContext &ctx, CallArgs a) {
  std::int64_t len = a[0]->as_int();
  std::uint8_t fill = a.size() > 1 ? static_cast<std::uint8_t>(a[1]->as_int() & 0xff) : 0;
  // Zero and negative lengths give an empty blob; returning here also keeps the unsigned casts
  // below from turning -1 into a huge size.
  if (len < 1)
    return Dynamic::from_blob({});
  std::uint64_t cap = ctx.interp.bounds.array_items;
  if (cap && static_cast<std::uint64_t>(len) > cap)
    return std::unexpected(err_data_too_large("Size of array/BLOB"));
  return Dynamic::from_blob(Blob(static_cast<std::size_t>(len), fill));
}

constexpr NativeFnDesc table[] = {
    {"len", blob_len, M | P, 1, {blob}},        {"get$len", blob_len, M | P | G, 1, {blob}},

    {"push", blob_push, M, 2, {blob, integer}}, {"blob", blob_empty, P, 0, {}},
    {"blob", blob_make, P, 1, {integer}},       {"blob", blob_make, P, 2, {integer, integer}},
};

} // namespace

void register_core_collections(ScriptModule &m) { m.register_natives(table); }

} // namespace scrivel
