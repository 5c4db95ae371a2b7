/*
 * Fills a request's parameters, body and auth from one OpenAPI operation. References are resolved
 * against the document before their content is read, and values come from examples and defaults
 * where the document gives them. Parameters become rows, one media type is picked for the body,
 * and the first security requirement is translated into an ImportedAuth and then converted. What
 * cannot be carried over is reported against the operation's subject. The caller must set the
 * request's URL before applying parameters; body handling may then add a Content-Type header to
 * those already gathered.
 */
#include "domain/import/openapi/openapi_request.h"

#include "domain/import/import_ops.h"
#include "domain/import/import_walk.h"
#include "domain/import/imported_auth.h"
#include "domain/import/openapi/openapi_schema.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace selvor::importing {

namespace {

// Null stands for "no value found" and gives empty text, which lets the lookup chains below end
// without a special case.
std::string text_of(const JsonValue *value) {
  return value ? json_value_text(*value) : std::string();
}

// Equal JSON values; object members compared regardless of their order.
bool same_value(const JsonValue &a, const JsonValue &b) {
  // Types must agree first, so the number 1 and the string "1" are different. Numbers are then
  // compared by their text and not by numeric value.
  if (a.type() != b.type())
    return false;
  switch (a.type()) {
  case JsonValue::Type::null:
    return true;
  case JsonValue::Type::boolean:
    return a.as_bool() == b.as_bool();
  case JsonValue::Type::number:
  case JsonValue::Type::string:
    return a.text() == b.text();
  case JsonValue::Type::array:
    // The form of std::equal that takes both ends also compares lengths, so a shorter array does
    // not match the start of a longer one.
    return std::equal(a.items().begin(), a.items().end(), b.items().begin(), b.items().end(),
                      same_value);
  case JsonValue::Type::object:
    // The size check matters because the loop looks up just the members of `a`; without it {"x":1}
    // would equal {"x":1,"y":2}.
    if (a.members().size() != b.members().size())
      return false;
    return std::all_of(a.members().begin(), a.members().end(), [&](const JsonMember &m) {
      const JsonValue *other = b.find(m.name);
      return other && same_value(m.value, *other);
    });
  }
  return false;
}

// A missing list, a value that is not an array and elements that are not strings are passed over
// without a report. Callers use it for `required` lists and for security scopes.
std::vector<std::string> string_elements(const JsonValue *list) {
  std::vector<std::string> out;
  if (list && list->is_array())
    for (const JsonValue &item : list->items())
      if (item.is_string())
        out.push_back(item.text());
  return out;
}

bool contains(const std::vector<std::string> &list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The "value" of the first member of an "examples" object, when there is one.
const JsonValue *first_example_value(const JsonValue &owner) {
  const JsonValue *examples = json_member(owner, "examples");
  if (!examples || !examples->is_object() || examples->members().empty())
    return nullptr;
  // If the first example has no "value", the answer is null; later examples are not tried.
  const JsonValue &first = examples->members().front().value;
  return first.is_object() ? first.find("value") : nullptr;
}

// Takes the body from the media type's own `example`. When that is empty a warning is added, but
// format and mode are still set, so the request keeps the kind of body it expects.
void raw_example_body(const JsonValue &media, RawFormat format, RequestState &request,
                      const std::string &subject, ImportResult &result) {
  request.body = json_text_member(media, "example");
  const std::string_view name = format == RawFormat::xml    ? "xml"
                                : format == RawFormat::json ? "json"
                                                            : "text";
  if (request.body.empty())
    add_warning(result, subject, fmt::format("No example for the {} body — left empty", name));
  if (format == RawFormat::json)
    ensure_content_type(request.headers, "application/json");
  else if (format == RawFormat::xml)
    ensure_content_type(request.headers, "application/xml");
  request.raw_format = format;
  request.body_mode = BodyMode::raw;
}

} // namespace

// Flattens an object parameter into one row per property: `filter` with a property `color` gives
// the key "filter.color". The value comes from the schema's example object, then the property's
// default, then the property's example. A row is enabled when the property is required or a value
// was found.
std::vector<KeyValue> openapi_object_parameter_rows(std::string_view name,
                                                    const std::vector<JsonMember> &properties,
                                                    const JsonValue &schema) {
  const std::vector<std::string> required = string_elements(json_member(schema, "required"));
  const JsonValue *sample = json_member(schema, "example");
  // An example that is not an object has no members to look up, so it is treated as absent.
  if (sample && !sample->is_object())
    sample = nullptr;
  std::vector<KeyValue> rows;
  for (const JsonMember &property : properties) {
    KeyValue row;
    row.key = fmt::format("{}.{}", name, property.name);
    const JsonValue *value = sample ? sample->find(property.name) : nullptr;
    if (!value)
      value = json_member(property.value, "default");
    if (!value)
      value = json_member(property.value, "example");
    row.value = text_of(value);
    row.enabled = contains(required, property.name) || value;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Gives no row for a blank name, several for an enum or an object with properties, and one
// otherwise.
std::vector<KeyValue> openapi_parameter_rows(const JsonValue &parameter,
                                             const JsonValue &document) {
  const std::string name = json_text_member(parameter, "name");
  if (is_blank(name))
    return {};
  const bool required = json_bool_member(parameter, "required") == true;
  const std::string description = json_text_member(parameter, "description");
  // Holds the resolved schema for the whole function, because `value` below may point into it
  // until its text is taken in the return statement.
  std::optional<JsonValue> schema;
  if (const JsonValue *s = json_member(parameter, "schema"))
    schema = resolve_openapi_ref(*s, document);

  if (schema) {
    if (const JsonValue *values = json_member(*schema, "enum");
        values && values->is_array() && !values->items().empty()) {
      // An enum offers a row per choice, all disabled at first. With "asc" and "desc" and the
      // default "desc", just the second is enabled. With no matching default, a required parameter
      // enables "asc" and an optional one leaves both off. The parameter's own example plays no
      // part here.
      std::vector<KeyValue> rows;
      for (const JsonValue &value : values->items())
        rows.push_back({name, json_value_text(value), description, false});
      const JsonValue *fallback = json_member(*schema, "default");
      bool enabled = false;
      // Rows and enum items share their index. The loop stops at the first match, so a choice
      // listed twice is enabled once.
      for (std::size_t i = 0; fallback && i < rows.size() && !enabled; ++i)
        if (same_value(values->items()[i], *fallback))
          rows[i].enabled = enabled = true;
      if (!enabled && required)
        rows.front().enabled = true;
      return rows;
    }
    // An object schema without `properties` falls through and gets a single row.
    if (openapi_schema_type(*schema) == "object")
      if (const JsonValue *properties = json_member(*schema, "properties");
          properties && properties->is_object())
        return openapi_object_parameter_rows(name, properties->members(), *schema);
  }

  // The parameter's own examples win over anything in its schema. From here on a source is used
  // only while `value` is still null, so the order of the checks is the order of preference.
  const JsonValue *value = json_member(parameter, "example");
  if (!value)
    value = first_example_value(parameter);
  if (!value && schema) {
    value = json_member(*schema, "default");
    if (!value)
      value = json_member(*schema, "example");
    // For arrays, a sample of one element stands in for the list: the items' example, then their
    // default, then their first enum choice.
    if (const JsonValue *items = json_member(*schema, "items");
        !value && items && openapi_schema_type(*schema) == "array") {
      value = json_member(*items, "example");
      if (!value)
        value = json_member(*items, "default");
      if (const JsonValue *values = json_member(*items, "enum");
          !value && values && values->is_array() && !values->items().empty())
        value = &values->items().front();
    }
    if (const JsonValue *examples = json_member(*schema, "examples");
        !value && examples && examples->is_array() && !examples->items().empty())
      value = &examples->items().front();
    // The last resort: a schema that offers nothing but `minimum: 1` gives the value "1".
    if (!value)
      value = json_member(*schema, "minimum");
  }
  // A required parameter with no value still gets an enabled row, with empty text; an optional one
  // is then present but disabled.
  return {{name, text_of(value), description, required || value}};
}

// Merges the two parameter lists before making rows. Path item entries come first, and an
// operation's entry overrides one with the same name and the same `in`. A query `limit` and a
// header `limit` are therefore separate parameters.
void openapi_apply_parameters(const JsonValue &path_item, const JsonValue &operation,
                              const JsonValue &document, RequestState &request,
                              const std::string &subject, ImportResult &result) {
  std::vector<JsonValue> parameters;
  for (const JsonValue &element : json_array_member(path_item, "parameters"))
    parameters.push_back(resolve_openapi_ref(element, document));
  for (const JsonValue &element : json_array_member(operation, "parameters")) {
    // Resolved before the comparison, since a reference does not itself carry the name and
    // location that are compared.
    JsonValue resolved = resolve_openapi_ref(element, document);
    const std::string name = json_text_member(resolved, "name");
    const std::string in = json_text_member(resolved, "in");
    auto same = std::find_if(parameters.begin(), parameters.end(), [&](const JsonValue &p) {
      return json_text_member(p, "name") == name && json_text_member(p, "in") == in;
    });
    // Overwriting in place keeps the parameter at its original position among the rows.
    if (same != parameters.end())
      *same = std::move(resolved);
    else
      parameters.push_back(std::move(resolved));
  }
  // Path rows are held back from the request because they must first be reconciled with the names
  // in its URL, which sync_path_params does at the end.
  std::vector<KeyValue> path_rows;
  for (const JsonValue &parameter : parameters) {
    if (!parameter.is_object())
      continue;
    const std::string in = json_text_member(parameter, "in");
    // Stays null for cookies and for an unknown `in`, and such parameters yield no rows.
    std::vector<KeyValue> *target = nullptr;
    if (in == "query")
      target = &request.params;
    else if (in == "header")
      target = &request.headers;
    else if (in == "path")
      target = &path_rows;
    else if (in == "cookie")
      add_skipped(result, subject,
                  fmt::format("Skipped cookie parameter \"{}\" — the jar is not a "
                              "request-authoring surface",
                              json_text_member(parameter, "name")));
    if (!target)
      continue;
    for (KeyValue &row : openapi_parameter_rows(parameter, document))
      target->push_back(std::move(row));
  }
  request.path_params = sync_path_params(request.url, path_rows);
}

// Leaves the request's body as it is when the operation has no `requestBody` or its `content` is
// empty. Otherwise one media type is chosen and handled by the first branch that fits it.
void openapi_apply_request_body(const JsonValue &operation, const JsonValue &document,
                                RequestState &request, const std::string &subject,
                                ImportResult &result) {
  const JsonValue *body = json_member(operation, "requestBody");
  if (!body)
    return;
  const JsonValue *content = json_member(resolve_openapi_ref(*body, document), "content");
  if (!content || !content->is_object() || content->members().empty())
    return;
  const std::vector<JsonMember> &types = content->members();
  const auto find = [&](auto test) {
    return std::find_if(types.begin(), types.end(),
                        [&](const JsonMember &m) { return test(std::string_view(m.name)); });
  };
  // Preference follows this chain and not the document's order: with XML listed before multipart,
  // multipart is still chosen. If no test matches, the first entry is taken, which exists because
  // empty content has already returned.
  auto chosen = find([](std::string_view n) { return n == "application/json"; });
  if (chosen == types.end())
    chosen = find([](std::string_view n) { return n == "application/x-www-form-urlencoded"; });
  if (chosen == types.end())
    chosen = find([](std::string_view n) { return n == "multipart/form-data"; });
  if (chosen == types.end())
    chosen = find([](std::string_view n) { return n.find("xml") != std::string_view::npos; });
  if (chosen == types.end())
    chosen = find([](std::string_view n) { return n.starts_with("text/"); });
  if (chosen == types.end())
    chosen = types.begin();
  if (types.size() > 1) {
    std::vector<std::string_view> others;
    for (auto it = types.begin(); it != types.end(); ++it)
      if (it != chosen)
        others.push_back(it->name);
    add_warning(result, subject,
                fmt::format("Only \"{}\" was imported — also documented as: {}", chosen->name,
                            fmt::join(others, ", ")));
  }
  // The branches compare in lower case, while messages keep the spelling of the document.
  const std::string lower = ascii_lower(chosen->name);
  const JsonValue &media = chosen->value;
  if (lower == "multipart/form-data" || lower == "application/x-www-form-urlencoded") {
    const bool multipart = lower == "multipart/form-data";
    // Set before the schema is looked at, so a form without a schema or properties still has the
    // right mode, just with no rows.
    request.body_mode = multipart ? BodyMode::multipart_form : BodyMode::form_url_encoded;
    const JsonValue *schema = json_member(media, "schema");
    if (!schema)
      return;
    const JsonValue &resolved = resolve_openapi_ref(*schema, document);
    const std::vector<std::string> required = string_elements(json_member(resolved, "required"));
    const JsonValue *properties = json_member(resolved, "properties");
    if (!properties || !properties->is_object())
      return;
    for (const JsonMember &property : properties->members()) {
      // Only the schema's `required` list enables a form field; optional ones are kept as disabled
      // rows.
      const bool enabled = contains(required, property.name);
      if (!multipart) {
        request.form_params.push_back(
            {property.name, "", json_text_member(property.value, "description"), enabled});
        continue;
      }
      // A part may be a reference, so its format and description are read from the resolved
      // schema.
      const JsonValue &part = resolve_openapi_ref(property.value, document);
      MultipartParam param;
      param.key = property.name;
      // The document can say that a part is a file but not which one, hence the warning asking for
      // a choice.
      if (json_text_member(part, "format") == "binary") {
        param.kind = MultipartKind::file;
        add_warning(result, subject,
                    fmt::format("Multipart part \"{}\" is a file — choose a file", property.name));
      }
      param.description = json_text_member(part, "description");
      param.enabled = enabled;
      request.multipart_params.push_back(std::move(param));
    }
    return;
  }
  if (lower == "application/octet-stream") {
    add_warning(result, subject, "Request body is `application/octet-stream` — choose a file");
    request.body_mode = BodyMode::binary_file;
    return;
  }
  // The ending covers "application/json" and "application/problem+json". The "+json" search also
  // catches a type with parameters after it, such as "application/problem+json; charset=utf-8".
  if ((lower.size() >= 4 && lower.ends_with("json")) || lower.find("+json") != std::string::npos) {
    // Written examples are preferred to a generated one: the media type's example, its first named
    // example, then the schema's example and default.
    const JsonValue *example = json_member(media, "example");
    if (!example)
      example = first_example_value(media);
    const JsonValue *schema = json_member(media, "schema");
    if (!example && schema) {
      const JsonValue &resolved = resolve_openapi_ref(*schema, document);
      example = json_member(resolved, "example");
      if (!example)
        example = json_member(resolved, "default");
    }
    if (example) {
      request.body = openapi_example_text(*example);
    } else {
      // A new budget for this body, shared by reference with the whole expansion. When it runs
      // out, the part built so far is kept and the warning tells the user it is incomplete.
      OpenApiExampleBudget budget;
      request.body = openapi_example_text(
          openapi_schema_example(schema ? *schema : JsonValue::object(), document, 0, budget));
      if (budget.exhausted)
        add_warning(result, subject,
                    fmt::format("Example body cut short after {} schema values — the schema is "
                                "too wide to expand in full",
                                openapi_example_node_budget));
    }
    request.raw_format = RawFormat::json;
    request.body_mode = BodyMode::raw;
    ensure_content_type(request.headers, "application/json");
    return;
  }
  // Comes before the "text/" test so that "text/xml" is treated as XML and not as plain text.
  if (lower.find("xml") != std::string::npos) {
    raw_example_body(media, RawFormat::xml, request, subject, result);
    return;
  }
  if (lower.size() > 4 && lower.starts_with("text/")) {
    raw_example_body(media, RawFormat::text, request, subject, result);
    return;
  }
  // Reached by types such as "application/pdf"; the body fields of the request are left untouched.
  add_warning(
      result, subject,
      fmt::format("Request body media type \"{}\" has no editor — left empty", chosen->name));
}

// The table order decides, not the document's: when both `implicit` and `authorizationCode` are
// present, the latter is returned. The pair holds the flow itself and the grant name in OAuth 2
// spelling; nullopt means none of the four is there.
std::optional<std::pair<const JsonValue *, std::string>>
openapi_flow_grant(const JsonValue &flows) {
  constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"authorizationCode", "authorization_code"},
      {"clientCredentials", "client_credentials"},
      {"password", "password"},
      {"implicit", "implicit"}};
  for (const auto &[member, grant] : table)
    if (const JsonValue *flow = json_member(flows, member))
      return std::pair{flow, std::string(grant)};
  return std::nullopt;
}

// Applies the first scheme of the first requirement. For [{"key":[]},{"login":["read"]}] that is
// "key", and "login" is just named in a warning. An empty list, or an empty object in first place,
// means no auth.
AuthState openapi_security_auth(const std::vector<JsonValue> &requirements,
                                const JsonValue &schemes, const JsonValue &document,
                                const std::string &subject, ImportResult &result) {
  if (requirements.empty() || !requirements.front().is_object() ||
      requirements.front().members().empty())
    return AuthState{};
  const JsonMember &first = requirements.front().members().front();
  const std::string &name = first.name;
  const std::vector<std::string> scopes = string_elements(&first.value);
  std::vector<std::string_view> others;
  // Empty requirement objects name no scheme, so they are left out of the alternatives.
  for (std::size_t i = 1; i < requirements.size(); ++i)
    if (requirements[i].is_object() && !requirements[i].members().empty())
      others.push_back(requirements[i].members().front().name);
  if (!others.empty())
    add_warning(result, subject,
                fmt::format("Multiple security requirements listed (OR) — only \"{}\" was applied; "
                            "also documented: {}",
                            name, fmt::join(others, ", ")));
  // A requirement refers to its scheme by name; one that is not defined is reported and the
  // request gets no auth.
  const JsonValue *entry = json_member(schemes, name);
  if (!entry) {
    add_skipped(result, subject,
                fmt::format("Security requirement names undefined scheme \"{}\"", name));
    return AuthState{};
  }
  const JsonValue &scheme = resolve_openapi_ref(*entry, document);
  const std::string type = json_text_member(scheme, "type");
  ImportedAuth imported;
  if (type == "http") {
    const std::string s = ascii_lower(json_text_member(scheme, "scheme"));
    if (s == "basic") {
      imported = imported_auth_of_type("basic");
      // The document describes the kind of credential but holds no values, so variable
      // placeholders are put in their place, here and in the branches below.
      imported.username = "{{username}}";
      imported.password = "{{password}}";
    } else if (s == "bearer") {
      imported = imported_auth_of_type("bearer");
      imported.token = "{{token}}";
    } else {
      // The label keeps the scheme's name, as in "http (digest)", so that it is not lost when the
      // type is converted.
      imported = imported_auth_of_type(fmt::format("http ({})", s));
    }
  } else if (type == "apiKey") {
    const std::string in = json_text_member(scheme, "in");
    if (iequals_ascii(in, "cookie")) {
      imported = imported_auth_of_type("apiKey (cookie)");
    } else {
      imported = imported_auth_of_type("apikey");
      imported.key = json_text_member(scheme, "name");
      imported.value = "{{apiKey}}";
      imported.placement = in;
    }
  } else if (type == "oauth2") {
    const JsonValue *flows = json_member(scheme, "flows");
    // An empty result covers both missing flows and flows of no known kind; either ends in the "no
    // flow" label below.
    const auto flow = flows && flows->is_object() ? openapi_flow_grant(*flows) : std::nullopt;
    if (flow) {
      imported = imported_auth_of_type("oauth2");
      imported.grant_type = flow->second;
      imported.authorization_url = json_text_member(*flow->first, "authorizationUrl");
      imported.access_token_url = json_text_member(*flow->first, "tokenUrl");
      imported.client_id = "{{oauth_client_id}}";
      imported.client_secret = "{{oauth_client_secret}}";
      // OAuth 2 expects scopes as one space-separated string: "read" and "write" become "read
      // write".
      imported.scope = fmt::format("{}", fmt::join(scopes, " "));
    } else {
      imported = imported_auth_of_type("oauth2 (no flow)");
    }
  } else {
    imported = imported_auth_of_type(type);
  }
  // All branches meet here, so the conversion and the report of an unsupported scheme are written
  // once for every type.
  AuthState auth = convert_imported_auth(imported, AuthState{}, OAuth2ClientAuth::basic_header);
  if (!auth.unsupported_scheme.empty())
    add_warning(result, subject,
                fmt::format("Security scheme \"{}\" ({}) recorded, but Selvor has no fields for it",
                            name, auth.unsupported_scheme));
  return auth;
}

} // namespace selvor::importing
