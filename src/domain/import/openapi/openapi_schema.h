#pragma once

#include "domain/json/value.h"

#include <cstddef>
#include <optional>
#include <string>

// Local references and example values of the schemas in an OpenAPI document. Nothing outside
// the document is followed.
namespace selvor::importing {

// Nesting deeper than this gives null.
inline constexpr std::size_t openapi_example_depth = 7;
// Schema visits one example may take: wide schemas would otherwise grow as breadth to the
// seventh power. A spent budget leaves out the members still to come.
inline constexpr std::size_t openapi_example_node_budget = 10000;

struct OpenApiExampleBudget {
  std::size_t nodes_left = openapi_example_node_budget;
  // Set once the budget ran out and the example was cut short.
  bool exhausted = false;
};

// The value a local "#/..." reference leads to, followed through further references; the last
// object reached that still holds its "$ref" when a reference cannot be followed.
const JsonValue &resolve_openapi_ref(const JsonValue &value, const JsonValue &document);

std::optional<std::string> openapi_schema_type(const JsonValue &schema);

JsonValue openapi_schema_example(const JsonValue &schema, const JsonValue &document,
                                 std::size_t depth, OpenApiExampleBudget &budget);
JsonValue openapi_object_example(const JsonValue &schema, const JsonValue &document,
                                 std::size_t depth, OpenApiExampleBudget &budget);
JsonValue openapi_string_example(const JsonValue &schema);

// Pretty JSON, two spaces a level.
std::string openapi_example_text(const JsonValue &value);

} // namespace selvor::importing
