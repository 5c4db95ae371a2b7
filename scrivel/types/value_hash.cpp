#include "scrivel/types/value_hash.h"

#include "scrivel/support/internal_error.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/script_map.h"

#include <cstring>

namespace scrivel {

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
      h.update(r.exhausted ? 1 : 0);
    } else if (id == type_ids::u8) {
      h.update(static_cast<const U8Host &>(v.as_host()).value);
    } else {
      internal_error("not implemented: Custom type cannot be hashed");
    }
    return;
  }
  case Kind::shared: {
    SharedCell &cell = v.as_shared();
    if (cell.writing())
      internal_error("shared value is being written while hashed");
    ++cell.borrow;
    dynamic_hash(cell.value, h);
    --cell.borrow;
    return;
  }
  }
}

} // namespace scrivel
