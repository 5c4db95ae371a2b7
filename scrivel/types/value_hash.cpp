/*
 * Describes a value to a hasher as a sequence of numbers and bytes, walking nested values depth
 * first. Nested values go into the same hasher, so their order and nesting shape the result;
 * finishing the hash is left to the caller. Host values are told apart by type id: the two range
 * types are handled in the main switch and sized numbers in a helper. A value with no hash form is
 * reported as an internal error.
 */
#include "scrivel/types/value_hash.h"

#include "scrivel/support/internal_error.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace scrivel {

namespace {

// The sized numbers that dynamic_can_hash accepts: an integer as its bits read unsigned at its
// own width, a 128-bit one as its two words, an f32 as its 4 bytes.
bool hash_sized_number(const Dynamic &v, TypeId id, KeyedHasher &h) {
  // The argument serves only to pass the type T; its value is never read.
  auto unsigned_bits = [&](auto tag) {
    using T = decltype(tag);
    // Going unsigned at the type's own width comes before widening: an i8 of -1 is fed as 255, not
    // as 64 one bits. The type id is not fed, so a u8 of 255 feeds the same number.
    h.update(static_cast<std::make_unsigned_t<T>>(sized_value<T>(v)));
  };
  if (id == type_ids::u8)
    unsigned_bits(std::uint8_t{});
  else if (id == type_ids::i8)
    unsigned_bits(std::int8_t{});
  else if (id == type_ids::u16)
    unsigned_bits(std::uint16_t{});
  else if (id == type_ids::i16)
    unsigned_bits(std::int16_t{});
  else if (id == type_ids::u32)
    unsigned_bits(std::uint32_t{});
  else if (id == type_ids::i32)
    unsigned_bits(std::int32_t{});
  else if (id == type_ids::u64)
    unsigned_bits(std::uint64_t{});
  else if (id == type_ids::u128 || id == type_ids::i128) {
    UInt128 x = id == type_ids::u128 ? sized_value<UInt128>(v)
                                     : static_cast<UInt128>(sized_value<Int128>(v));
    // Low word first: 2^64 + 5 is fed as 5, then 1.
    h.large_update(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(x >> 64));
  } else if (id == type_ids::f32) {
    float f = sized_value<float>(v);
    char bytes[4];
    std::memcpy(bytes, &f, 4);
    h.update(4);
    h.write_bytes(std::string_view(bytes, 4));
  } else
    return false;
  return true;
}

} // namespace

void dynamic_hash(const Dynamic &v, KeyedHasher &h) {
  h.update(static_cast<std::uint64_t>(v.kind()));
  switch (v.kind()) {
  case Kind::unit:
    return;
  case Kind::boolean:
    h.update(v.as_bool() ? 1 : 0);
    return;
  case Kind::string:
    h.write_text(v.as_string().view());
    return;
  case Kind::character:
    h.update(v.as_char());
    return;
  case Kind::integer:
    h.update(static_cast<std::uint64_t>(v.as_int()));
    return;
  case Kind::floating: {
    double f = v.as_float();
    char bytes[8];
    std::memcpy(bytes, &f, 8);
    h.update(8);
    h.write_bytes(std::string_view(bytes, 8));
    return;
  }
  case Kind::array:
    // The count marks where an array ends. Without it [[1], 2] and [[1, 2]] would feed the same
    // sequence: array, array, 1, 2.
    h.update(v.as_array().size());
    for (const Dynamic &e : v.as_array())
      dynamic_hash(e, h);
    return;
  case Kind::blob: {
    const Blob &b = v.as_blob();
    h.update(b.size());
    h.write_bytes(std::string_view(reinterpret_cast<const char *>(b.data()), b.size()));
    return;
  }
  case Kind::map:
    h.update(v.as_map().size());
    // Entries are fed in the order the map lists them, so the hash depends on that order. Keys are
    // text by type and need no kind number.
    for (const auto &e : v.as_map().entries()) {
      h.write_text(e.key.view());
      dynamic_hash(e.value, h);
    }
    return;
  case Kind::fn_ptr: {
    const FnPtr &f = v.as_fn_ptr();
    if (f.environment)
      internal_error("not implemented: FnPtr with embedded environment cannot be hashed");
    h.write_text(f.fn_name.view());
    h.update(f.curried.size());
    for (const Dynamic &c : f.curried)
      dynamic_hash(c, h);
    return;
  }
  case Kind::timestamp:
    internal_error("not implemented: Timestamp cannot be hashed");
  case Kind::host: {
    TypeId id = v.as_host().host_type_id();
    if (id == type_ids::exclusive_range) {
      const auto &r = static_cast<const ExclusiveRangeHost &>(v.as_host()).value;
      h.update(static_cast<std::uint64_t>(r.start));
      h.update(static_cast<std::uint64_t>(r.end));
    } else if (id == type_ids::inclusive_range) {
      const auto &r = static_cast<const InclusiveRangeHost &>(v.as_host()).value;
      h.update(static_cast<std::uint64_t>(r.start));
      h.update(static_cast<std::uint64_t>(r.end));
      // Two ranges with equal bounds feed different sequences when only one is exhausted.
      h.update(r.exhausted ? 1 : 0);
    } else if (!hash_sized_number(v, id, h)) {
      internal_error("not implemented: Custom type " + std::string(v.type_name()) +
                     " cannot be hashed");
    }
    return;
  }
  case Kind::shared: {
    SharedCell &cell = v.as_shared();
    if (cell.writing())
      internal_error("shared value is being written while hashed");
    // The borrow count stays raised while the inner value is read, which marks the cell as in use.
    // The kind number of the cell was fed already, so a shared 5 differs from a plain 5.
    ++cell.borrow;
    dynamic_hash(cell.value, h);
    --cell.borrow;
    return;
  }
  }
}

} // namespace scrivel
