#include "scrivel/types/type_id_name.h"

#include "scrivel/types/host_types.h"

namespace scrivel {

std::string_view type_id_name(TypeId id) noexcept {
  struct Row {
    TypeId id;
    std::string_view name;
  };
  static constexpr Row rows[] = {
      {type_ids::unit, "()"},
      {type_ids::boolean, "bool"},
      {type_ids::string, "string"},
      {type_ids::character, "char"},
      {type_ids::integer, "i64"},
      {type_ids::floating, "f64"},
      {type_ids::array, "array"},
      {type_ids::blob, "blob"},
      {type_ids::map, "map"},
      {type_ids::fn_ptr, "Fn"},
      {type_ids::timestamp, "timestamp"},
      {type_ids::any, "any"},
      {type_ids::exclusive_range, "range"},
      {type_ids::inclusive_range, "range="},
      {type_ids::u8, "u8"},
  };
  for (const Row &r : rows)
    if (r.id == id)
      return r.name;
  return "?";
}

} // namespace scrivel
