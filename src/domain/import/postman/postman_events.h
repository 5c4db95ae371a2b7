#pragma once

#include "domain/import/import_ops.h"
#include "domain/json/value.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::importing {

// One script of a Postman "event" entry: its listen name ("prerequest", "test") and its text.
struct PostmanEventScript {
  std::string listen;
  std::string script;
  bool operator==(const PostmanEventScript &) const = default;
};

// Walks the members of a Postman "event" array one at a time; members without a usable script
// are passed over. A missing or non-array value gives nothing.
class PostmanEventScripts {
public:
  explicit PostmanEventScripts(const JsonValue *events);
  std::optional<PostmanEventScript> next();

private:
  const std::vector<JsonValue> *members_ = nullptr;
  std::size_t at_ = 0;
};

// The scripts of an "event" array, in order: `exec` as a string kept unchanged unless blank, as
// an array its strings joined with line feeds.
std::vector<PostmanEventScript> postman_event_scripts(const JsonValue *events);

} // namespace selvor::importing
