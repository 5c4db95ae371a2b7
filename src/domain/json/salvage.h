#pragma once

#include "domain/json/fields.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// For an object that did not read whole: reads each known member on its own into `target`,
// keeping the ones that read and noting the others in `dropped` as "<prefix><key>: message".
// `special` may take a member itself (and return true), for members with parts of their own
// worth keeping. Unknown members are skipped; a repeated one is noted and skipped.
template <class T>
void salvage_members(
    const JsonValue &object, const JsonStruct &spec, T &target,
    const std::function<JsonResult<void>(JsonReader &, T &, std::size_t)> &read_field,
    std::vector<std::string> &dropped, std::string_view prefix = {},
    const std::function<bool(std::size_t, const JsonValue &)> &special = {}) {
  std::vector<bool> seen(spec.fields.size(), false);
  for (const JsonMember &member : object.members()) {
    const std::size_t id = spec.field_id(member.name);
    if (id >= spec.fields.size())
      continue;
    const std::string name = std::string(prefix) + member.name;
    if (seen[id]) {
      dropped.push_back(name + ": duplicate field `" + member.name + "`");
      continue;
    }
    seen[id] = true;
    if (special && special(id, member.value))
      continue;
    const std::string text = compact_text(member.value);
    JsonReader reader(text);
    T scratch = target;
    if (auto read = read_field(reader, scratch, id))
      target = std::move(scratch);
    else
      dropped.push_back(name + ": " + read.error().message);
  }
}

} // namespace selvor
