/*
 * Reads and writes a linked collection as JSON through one shared field table, so both directions
 * use the same keys.
 */
#include "domain/records/linked_collection_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

// Same order as the members passed below; both keys are required.
constexpr JsonField linked_fields[] = {{"id", true}, {"path", true}};
constexpr JsonStruct linked_struct{"LinkedCollection", linked_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, LinkedCollection &l) {
  return read_record(r, linked_struct, l.id, l.path);
}

void write_value(JsonWriter &w, const LinkedCollection &l) {
  write_record(w, linked_struct, l.id, l.path);
}

} // namespace selvor
