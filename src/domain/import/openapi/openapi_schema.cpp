/*
 * Builds example JSON values from OpenAPI schemas and follows the "#/..." references inside the
 * document. The schema and object steps call each other: the first resolves the reference, then
 * takes a value the schema states itself or picks one by type; the second visits the properties
 * one level deeper. One budget object is shared by the whole recursion, and together with the
 * depth limit it makes self-referencing schemas end. A reference that cannot be followed becomes
 * null in the example, not an error.
 */
#include "domain/import/openapi/openapi_schema.h"

#include "domain/import/bru/bru_blocks.h"
#include "domain/import/import_walk.h"
#include "domain/json/writer.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace selvor::importing {

namespace {

// Two passes in the order JSON Pointer needs: "~1" becomes "/" first, then "~0" becomes "~". "~01"
// passes the first loop unchanged and ends as "~1"; with the passes swapped it would end as "/".
std::string unescape_pointer(std::string_view segment) {
  std::string out;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '~' && i + 1 < segment.size() && segment[i + 1] == '1') {
      out += '/';
      ++i;
    } else {
      out += segment[i];
    }
  }
  std::string final;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '~' && i + 1 < out.size() && out[i + 1] == '0') {
      final += '~';
      ++i;
    } else {
      final += out[i];
    }
  }
  return final;
}

// A leading "+" is accepted, so "+3" gives 3, and "007" gives 7. An empty segment, "-1" or a
// number too large for 64 bits gives none.
std::optional<std::size_t> array_index(std::string_view segment) {
  if (segment.starts_with('+'))
    segment.remove_prefix(1);
  if (segment.empty() ||
      !std::all_of(segment.begin(), segment.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t index = 0;
  const auto [end, error] = std::from_chars(segment.data(), segment.data() + segment.size(), index);
  if (error != std::errc() || end != segment.data() + segment.size())
    return std::nullopt;
  return static_cast<std::size_t>(index);
}

// Takes the pointer without its "#/". Gives null once a name is missing, an index is past the end,
// or a scalar is reached with a segment still to apply. The result points into `document`.
const JsonValue *follow_pointer(std::string_view pointer, const JsonValue &document) {
  const JsonValue *target = &document;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = pointer.find('/', start);
    // On the last segment `slash` is npos, and substr clips the huge length to the end of the
    // text. Splitting comes before unescaping, so "a~1b" stays one segment named "a/b".
    const std::string segment = unescape_pointer(pointer.substr(start, slash - start));
    if (target->is_object()) {
      target = target->find(segment);
      if (!target)
        return nullptr;
    } else if (target->is_array()) {
      const auto index = array_index(segment);
      if (!index || *index >= target->items().size())
        return nullptr;
      target = &target->items()[*index];
    } else {
      return nullptr;
    }
    if (slash == std::string_view::npos)
      return target;
    start = slash + 1;
  }
}

} // namespace

// The result refers into `value` or `document`, so both must outlive it.
const JsonValue &resolve_openapi_ref(const JsonValue &value, const JsonValue &document) {
  const JsonValue *current = &value;
  std::vector<std::string_view> seen;
  while (true) {
    const JsonValue *ref = json_member(*current, "$ref");
    if (!ref || !ref->is_string())
      return *current;
    const std::string_view text = ref->text();
    // Stops circular references: when x points to y and y back to x, the second "#/x" is found
    // here and y is returned, still holding its "$ref".
    if (std::find(seen.begin(), seen.end(), text) != seen.end())
      return *current;
    seen.push_back(text);
    if (text.size() < 2 || !text.starts_with("#/"))
      return *current;
    const JsonValue *target = follow_pointer(text.substr(2), document);
    if (!target)
      return *current;
    current = target;
  }
}

// Reduces a type list to its first entry other than "null": ["null", "string"] gives "string".
std::optional<std::string> openapi_schema_type(const JsonValue &schema) {
  const JsonValue *type = json_member(schema, "type");
  if (!type)
    return std::nullopt;
  if (type->is_string())
    return type->text();
  if (type->is_array())
    for (const JsonValue &item : type->items())
      if (item.is_string() && item.text() != "null")
        return item.text();
  return std::nullopt;
}

JsonValue openapi_schema_example(const JsonValue &schema, const JsonValue &document,
                                 std::size_t depth, OpenApiExampleBudget &budget) {
  // Checked before the visit is charged, so the flag is set by the first visit beyond the budget,
  // not by the one that uses it up.
  if (budget.nodes_left == 0) {
    budget.exhausted = true;
    return JsonValue();
  }
  --budget.nodes_left;
  if (depth >= openapi_example_depth)
    return JsonValue();
  const JsonValue &s = resolve_openapi_ref(schema, document);
  // A "$ref" still present means resolving failed or went in a circle, so there is no schema to
  // show.
  if (json_member(s, "$ref"))
    return JsonValue();
  if (const JsonValue *example = json_member(s, "example"))
    return *example;
  if (const JsonValue *fallback = json_member(s, "default"))
    return *fallback;
  for (const std::string_view list : {"enum", "examples"})
    if (const JsonValue *values = json_member(s, list);
        values && values->is_array() && !values->items().empty())
      return values->items().front();
  const std::optional<std::string> type = openapi_schema_type(s);
  if (type == "object")
    return openapi_object_example(s, document, depth, budget);
  if (type == "string")
    return openapi_string_example(s);
  if (type == "number" || type == "integer")
    return JsonValue::number("0");
  if (type == "boolean")
    return JsonValue::boolean(true);
  if (type == "array") {
    const JsonValue *items = json_member(s, "items");
    // Without "items" an empty schema is visited, which yields null, so the example becomes
    // [null]. The extra level counts toward the depth limit.
    JsonValue item =
        openapi_schema_example(items ? *items : JsonValue::object(), document, depth + 1, budget);
    return JsonValue::array({std::move(item)});
  }
  if (json_member(s, "properties"))
    return openapi_object_example(s, document, depth, budget);
  return JsonValue();
}

// Expects a schema whose reference is already resolved; without a "properties" object the result
// is {}.
JsonValue openapi_object_example(const JsonValue &schema, const JsonValue &document,
                                 std::size_t depth, OpenApiExampleBudget &budget) {
  JsonValue result = JsonValue::object();
  const JsonValue *properties = json_member(schema, "properties");
  if (!properties || !properties->is_object())
    return result;
  std::vector<std::string_view> required;
  if (const JsonValue *list = json_member(schema, "required"); list && list->is_array())
    for (const JsonValue &item : list->items())
      if (item.is_string())
        required.push_back(item.text());
  std::vector<const JsonMember *> ordered;
  for (const JsonMember &property : properties->members())
    ordered.push_back(&property);
  // Required properties go first, so a budget that runs out costs optional ones before them. The
  // sort is stable: a, b, c with c required become c, a, b.
  std::stable_sort(ordered.begin(), ordered.end(), [&](const JsonMember *a, const JsonMember *b) {
    const auto is_required = [&](const JsonMember *m) {
      return std::find(required.begin(), required.end(), m->name) != required.end();
    };
    return is_required(a) && !is_required(b);
  });
  for (const JsonMember *property : ordered) {
    // The flag is tested before the value is stored, so a nested object that was cut short is
    // dropped whole by its parent.
    JsonValue value = openapi_schema_example(property->value, document, depth + 1, budget);
    // Once the budget is spent the rest of the object is left out, not filled with nulls.
    if (budget.exhausted)
      break;
    json_put(result, property->name, std::move(value));
  }
  return result;
}

JsonValue openapi_string_example(const JsonValue &schema) {
  const JsonValue *format = json_member(schema, "format");
  const std::string_view f = format && format->is_string() ? std::string_view(format->text()) : "";
  if (f == "date")
    return JsonValue::string("1970-01-01");
  if (f == "date-time")
    return JsonValue::string("1970-01-01T00:00:00Z");
  if (f == "uuid")
    return JsonValue::string("00000000-0000-0000-0000-000000000000");
  if (f == "byte")
    return JsonValue::string("base64string");
  if (f == "uri" || f == "url" || f == "iri")
    return JsonValue::string("https://example.com");
  if (f == "email")
    return JsonValue::string("user@example.com");
  return JsonValue::string("string");
}

std::string openapi_example_text(const JsonValue &value) {
  JsonWriter writer(JsonLayout::pretty);
  writer.value(value);
  return writer.take();
}

} // namespace selvor::importing
