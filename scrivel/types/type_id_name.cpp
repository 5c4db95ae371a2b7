/*
 * Finds the short name for a type id in two steps. A fixed table is scanned first; an id with no
 * row there is compared with the range ids built for each sized integer, and an id that matches
 * neither gives "?".
 */
#include "scrivel/types/type_id_name.h"

#include "scrivel/packages/iter_types.h"
#include "scrivel/types/sized_number.h"

namespace scrivel {

std::string_view type_id_name(TypeId id) noexcept {
  struct Row {
    TypeId id;
    std::string_view name;
  };
  // Several ids share "range", so a name cannot be turned back into one id. The names are
  // literals, so the returned view outlives the call.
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
      {type_ids::i8, "i8"},
      {type_ids::i16, "i16"},
      {type_ids::u16, "u16"},
      {type_ids::i32, "i32"},
      {type_ids::u32, "u32"},
      {type_ids::u64, "u64"},
      {type_ids::i128, "i128"},
      {type_ids::u128, "u128"},
      {type_ids::f32, "f32"},
      {type_ids::step_range_i64, "range"},
      {type_ids::step_range_f64, "range"},
      {type_ids::bit_range, "range"},
      {type_ids::chars_stream, "range"},
      {type_ids::float_range, "range"},
  };
  for (const Row &r : rows)
    if (r.id == id)
      return r.name;
  // These range ids come from a function of range kind and number name, so they are tried pair by
  // pair instead of having rows above.
  static constexpr std::string_view sized[] = {"i8",  "u8",  "i16",  "u16", "i32",
                                               "u32", "u64", "i128", "u128"};
  for (std::string_view t : sized) {
    if (id == sized_range_id("range", t) || id == sized_range_id("step", t))
      return "range";
    if (id == sized_range_id("range=", t))
      return "range=";
  }
  return "?";
}

} // namespace scrivel
