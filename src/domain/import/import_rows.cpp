/*
 * Turns single rows of Bruno, Insomnia, Postman and Yaak exports into variables, multipart fields
 * and assertions. The converters read members by name through two shared readers, one for text and
 * one for flags, and give nothing when the row's name, key or expression comes out empty. They
 * keep no state between calls, so rows can be converted in any order. A row without a readable
 * flag counts as enabled.
 */
#include "domain/import/import_rows.h"

#include "domain/import/import_walk.h"
#include "domain/records/assertion_operators.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <algorithm>

namespace selvor::importing {
namespace {

// "@name" and "name" are the same variable.
std::string bruno_name(const JsonValue &row) {
  // `v` is a view into `text`, so the result is copied out before `text` goes away. The "@" is
  // removed before trimming: "@ id " becomes "id", but " @id" keeps its "@".
  const std::string text = json_value_text(row, "name");
  std::string_view v = text;
  if (v.starts_with('@'))
    v.remove_prefix(1);
  return std::string(trim_unicode(v));
}

// An operator takes an operand exactly when its insert text contains a "<"; bruno_assertion_row
// relies on this to decide whether to keep a value.
bool operand_free(std::string_view insert_text) {
  return insert_text.find('<') == std::string_view::npos;
}

} // namespace

// The importers' own member text, so a row reads a value as the rest of its import does: an
// object or array keeps its JSON text rather than being dropped.
std::string json_value_text(const JsonValue &row, std::string_view name) {
  return json_text_member(row, name);
}

std::optional<bool> json_bool_member(const JsonValue &row, std::string_view name) {
  const JsonValue *v = json_member(row, name);
  // None stands for a missing member as well as for one that reads as no flag, which leaves the
  // default to the caller.
  return v ? json_value_bool(*v) : std::nullopt;
}

std::optional<MultipartParam> insomnia_multipart_param(const JsonValue &row,
                                                       const TemplateConversion &convert) {
  MultipartParam p;
  p.key = convert(json_text_member(row, "name"));
  // Tested after the conversion, so a name that converts to nothing drops the row too.
  if (p.key.empty())
    return std::nullopt;
  p.kind = json_text_member(row, "type") == "file" ? MultipartKind::file : MultipartKind::text;
  p.value = convert(json_text_member(row, p.kind == MultipartKind::file ? "fileName" : "value"));
  p.content_type = json_text_member(row, "contentType");
  p.description = json_text_member(row, "description");
  // An empty optional differs from true, so only a flag that reads as true, "yes" included,
  // switches the row off.
  p.enabled = json_bool_member(row, "disabled") != true;
  return p;
}

std::optional<EnvVar> bruno_var_row(const JsonValue &row) {
  EnvVar v;
  v.key = bruno_name(row);
  if (v.key.empty())
    return std::nullopt;
  v.value = json_value_text(row, "value");
  v.enabled = json_bool_member(row, "enabled") != false;
  return v;
}

std::optional<PostResponseVar> bruno_post_response_var(const JsonValue &row) {
  PostResponseVar v;
  v.name = bruno_name(row);
  if (v.name.empty())
    return std::nullopt;
  // The expression is trimmed, unlike the value in bruno_var_row, which keeps its outer white
  // space.
  v.expression = std::string(trim_unicode(json_value_text(row, "value")));
  v.enabled = json_bool_member(row, "enabled").value_or(true);
  v.target = VarTarget::environment;
  return v;
}

std::optional<RuntimeAssertion> bruno_assertion_row(const JsonValue &row) {
  RuntimeAssertion a;
  a.expression = json_value_text(row, "name");
  // Only the test trims; the expression is stored as written.
  if (trim_unicode(a.expression).empty())
    return std::nullopt;
  const std::string value = json_value_text(row, "value");
  // The first word may be an operator and the remainder its operand: "equals 200" splits into
  // "equals" and " 200", and the word then becomes "eq". Without white space the whole text is the
  // word and the operand is empty.
  const auto cut = find_unicode_white_space(value);
  std::string word = value.substr(0, cut);
  const std::string rest = cut == std::string::npos ? "" : value.substr(cut);
  if (word == "equal" || word == "equals")
    word = "eq";
  else if (word == "notEqual" || word == "notEquals")
    word = "neq";
  // The fallback when the first word is no operator in the catalogue: the whole text, first word
  // included, is compared for equality.
  a.comparison = "eq";
  a.value = value;
  for (const auto &op : assertion_operator_catalog())
    if (op.name == word) {
      // The word is a known operator, so it leaves the value: "eq 200" keeps "200", and an
      // operator without operand gets no value at all rather than an empty one.
      a.comparison = word;
      if (operand_free(op.insert_text))
        a.value.reset();
      else
        a.value = std::string(trim_unicode(rest));
      break;
    }
  a.description = json_value_text(row, "description");
  a.disabled = json_bool_member(row, "enabled") == false;
  return a;
}

std::optional<EnvVar> postman_var_row(const JsonValue &row) {
  EnvVar v;
  v.key = json_value_text(row, "key");
  if (trim_unicode(v.key).empty())
    return std::nullopt;
  v.value = json_value_text(row, "value");
  v.enabled = json_bool_member(row, "enabled") != false;
  const std::string type = json_value_text(row, "type");
  v.secret = iequals_ascii(type, "secret");
  // A number or a boolean stays one, as Postman keeps it where its type casts nothing (none,
  // "any", one it does not know, or its own); the string type makes it text, and keeps what
  // a script sets text too.
  if (iequals_ascii(type, "string"))
    v.kind = EnvVarKind::text;
  else if (const JsonValue *value = row.find("value"); value) {
    // The row is an object here, as its key was not blank, so it can be searched directly. `keeps`
    // is true for a missing or unlisted type: the number 5 becomes a number under "any" or
    // "number", but gets no kind under "boolean" or "secret".
    const bool keeps = std::ranges::none_of(
        std::initializer_list<std::string_view>{"string", "secret", "number", "boolean", "json"},
        [&](std::string_view t) { return iequals_ascii(type, t); });
    if (value->type() == JsonValue::Type::number && (keeps || iequals_ascii(type, "number")))
      v.kind = EnvVarKind::number;
    else if (value->type() == JsonValue::Type::boolean && (keeps || iequals_ascii(type, "boolean")))
      v.kind = EnvVarKind::boolean;
  }
  return v;
}

std::optional<EnvVar> yaak_env_var(const JsonValue &row, const TemplateConversion &convert) {
  EnvVar v;
  v.key = json_value_text(row, "name");
  if (trim_unicode(v.key).empty())
    return std::nullopt;
  // The text before conversion is kept because only comparing both forms shows that a secure()
  // value was there and has been replaced.
  const std::string raw = json_value_text(row, "value");
  v.value = convert(raw);
  // A value that did not decrypt keeps its secure() text and is no secret of ours.
  v.secret =
      raw.find("secure(") != std::string::npos && v.value.find("secure(") == std::string::npos;
  v.enabled = json_bool_member(row, "enabled").value_or(true);
  return v;
}

std::optional<MultipartParam> yaak_multipart_param(const JsonValue &row,
                                                   const TemplateConversion &convert) {
  MultipartParam p;
  p.key = convert(json_value_text(row, "name"));
  if (p.key.empty())
    return std::nullopt;
  // A file name that is not empty decides the kind, and then "value" is ignored. The path is taken
  // as written, while the key and a text value go through `convert`.
  if (std::string file = json_value_text(row, "file"); !file.empty()) {
    p.kind = MultipartKind::file;
    p.value = std::move(file);
  } else {
    p.kind = MultipartKind::text;
    p.value = convert(json_value_text(row, "value"));
  }
  p.content_type = json_value_text(row, "contentType");
  p.enabled = json_bool_member(row, "enabled").value_or(true);
  return p;
}

} // namespace selvor::importing
