/*
 * Declares the steps for reading a Bruno export: classifying and ordering its items, counting
 * content, passing scope defaults down and converting environments. The JSON inputs are read-only.
 */
#pragma once

#include "domain/import/bruno/bruno_request.h"
#include "domain/import/import_ops.h"
#include "domain/import/import_result.h"
#include "domain/json/value.h"
#include "domain/records/library_collection.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A Bruno collection export (or a folder read into that shape) as a collection.
namespace selvor::importing {

struct BrunoItemKind {
  enum class Kind : std::uint8_t { Folder, Request, Unsupported };
  Kind kind = Kind::Folder;
  std::string type;
  // Compares type as well as kind, so two Unsupported items with different type texts are unequal.
  bool operator==(const BrunoItemKind &) const = default;
};

BrunoItemKind bruno_item_kind(const JsonValue &item);
bool bruno_item_order(const JsonValue &a, const JsonValue &b);
// The inherited defaults are const and the result is a new value, so sibling scopes can start from
// the same parent.
BrunoScopeDefaults bruno_scope_defaults(const JsonValue *root, const BrunoScopeDefaults &inherited);
std::uint64_t bruno_content_count(const JsonValue *value);
CollectionEnvironment convert_bruno_environment(const JsonValue &environment, ImportIds &ids,
                                                std::vector<ImportIssue> &issues);

} // namespace selvor::importing
