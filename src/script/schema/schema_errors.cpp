#include "script/schema/json_schema.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <charconv>

// The errors of a validation as ajv and tv4 report them to scripts.
namespace selvor::script::schema {

using scrivel::Dynamic;
using scrivel::ScriptMap;
using Path = std::vector<std::string>;

std::string json_pointer_of(const std::vector<std::string> &segments) {
  std::string out;
  for (const std::string &s : segments) {
    out += '/';
    for (char c : s)
      out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  }
  return out;
}

namespace {

std::string dotted(const Path &path) {
  std::string out;
  for (const std::string &s : path) {
    std::string_view d = s;
    if (d.starts_with('+'))
      d.remove_prefix(1);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    const bool index = !d.empty() && ec == std::errc() && end == d.data() + d.size();
    if (index) {
      out += "[" + s + "]";
      continue;
    }
    const auto word = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    };
    const bool name = !s.empty() && word(s[0]) && std::all_of(s.begin(), s.end(), [&](char c) {
      return word(c) || (c >= '0' && c <= '9');
    });
    if (name) {
      out += "." + s;
      continue;
    }
    out += "['";
    for (char c : s) {
      if (c == '\\' || c == '\'')
        out += '\\';
      out += c;
    }
    out += "']";
  }
  return out;
}

const ScriptMap &params_of(const SchemaError &e) { return read_through(e.params).as_map(); }

} // namespace

// ajv 6's wording, as Postman's sandbox reports schema errors.
std::string ajv6_message(const SchemaError &e) {
  std::string m = e.message;
  if (m.starts_with("must "))
    m = "should " + m.substr(5);
  if (e.keyword == "minLength" || e.keyword == "maxLength") {
    const std::size_t at = m.find(e.keyword == "minLength" ? "have fewer than" : "have more than");
    if (at != std::string::npos)
      m.replace(at, e.keyword == "minLength" ? 15 : 14,
                e.keyword == "minLength" ? "be shorter than" : "be longer than");
  }
  if (e.keyword == "anyOf")
    m = "should match some schema in anyOf";
  return m;
}

// ajv 6's keywords that make a schema one with rules (util.schemaHasRules over RULES.all);
// annotations and keywords it does not know do not.
bool ajv6_has_rules(const Dynamic &schema) {
  static constexpr std::string_view rules[] = {"type",
                                               "$comment",
                                               "$ref",
                                               "const",
                                               "enum",
                                               "not",
                                               "anyOf",
                                               "oneOf",
                                               "allOf",
                                               "if",
                                               "maximum",
                                               "minimum",
                                               "exclusiveMaximum",
                                               "exclusiveMinimum",
                                               "multipleOf",
                                               "maxLength",
                                               "minLength",
                                               "pattern",
                                               "format",
                                               "maxItems",
                                               "minItems",
                                               "uniqueItems",
                                               "items",
                                               "contains",
                                               "maxProperties",
                                               "minProperties",
                                               "required",
                                               "dependencies",
                                               "propertyNames",
                                               "properties",
                                               "additionalProperties",
                                               "patternProperties"};
  const ScriptMap *m = map_of(schema);
  if (!m)
    return false;
  for (std::string_view r : rules)
    if (m->find(r))
      return true;
  return false;
}

// ajv 6 reports a missing required property whose `properties` schema has rules from its
// properties pass, after the required keyword's own (those with no such schema), in the order
// of `properties`; one whose schema is `false` in both passes. Selvor's validator lists the
// required list in order: each run of one object's required errors is put in ajv 6's order
// (the errors of the properties present stay after the run, where ajv 6 interleaves them).
void ajv6_required_order(std::vector<SchemaError> &errors, const Dynamic &root) {
  for (std::size_t i = 0; i < errors.size();) {
    if (errors[i].keyword != "required") {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < errors.size() && errors[end].keyword == "required" &&
           errors[end].schema_path == errors[i].schema_path &&
           errors[end].instance_path == errors[i].instance_path)
      ++end;
    // The object schema the errors' path names (its last segment is "required").
    const Dynamic *at = &read_through(root);
    for (std::size_t k = 0; at && k + 1 < errors[i].schema_path.size(); ++k) {
      const std::string &seg = errors[i].schema_path[k];
      if (k == 0 && seg == "#")
        continue;
      const ScriptMap *m = map_of(*at);
      at = m ? m->find(seg) : nullptr;
      if (at)
        at = &read_through(*at);
    }
    const ScriptMap *object = at ? map_of(*at) : nullptr;
    const Dynamic *props_value = object ? object->find("properties") : nullptr;
    const ScriptMap *props = props_value ? map_of(read_through(*props_value)) : nullptr;
    if (!props) {
      i = end;
      continue;
    }
    auto missing = [](const SchemaError &e) {
      const Dynamic *p =
          e.params.is(scrivel::Kind::map) ? e.params.as_map().find("missingProperty") : nullptr;
      return p && p->is(scrivel::Kind::string) ? p->as_string().str() : std::string();
    };
    // The run in ajv 6's order; a `false` property's error comes twice.
    auto copy = [](const SchemaError &e) {
      SchemaError c;
      c.instance_path = e.instance_path;
      c.schema_path = e.schema_path;
      c.tv4_schema_path = e.tv4_schema_path;
      c.message = e.message;
      c.tv4_message = e.tv4_message;
      c.params = e.params.clone();
      c.keyword = e.keyword;
      c.tv4_code = e.tv4_code;
      c.additional_property = e.additional_property;
      c.in_ajv = e.in_ajv;
      c.in_tv4 = e.in_tv4;
      return c;
    };
    std::vector<SchemaError> reordered;
    for (std::size_t k = i; k < end; ++k) {
      const Dynamic *sub = props->find(missing(errors[k]));
      if (!sub || !ajv6_has_rules(read_through(*sub)))
        reordered.push_back(copy(errors[k]));
    }
    const std::size_t own = reordered.size();
    for (const auto &entry : props->entries()) {
      const Dynamic &own = read_through(entry.value);
      if (!(own.is_bool() && !own.as_bool()) && !ajv6_has_rules(own))
        continue;
      for (std::size_t k = i; k < end; ++k)
        if (missing(errors[k]) == entry.key.view()) {
          reordered.push_back(copy(errors[k]));
          break;
        }
    }
    // The properties pass checks the additional properties first.
    const std::vector<std::string> data_path = errors[i].instance_path;
    std::vector<std::string> additional = errors[i].schema_path;
    additional.back() = "additionalProperties";
    errors.erase(errors.begin() + static_cast<std::ptrdiff_t>(i),
                 errors.begin() + static_cast<std::ptrdiff_t>(end));
    errors.insert(errors.begin() + static_cast<std::ptrdiff_t>(i),
                  std::make_move_iterator(reordered.begin()),
                  std::make_move_iterator(reordered.begin() + static_cast<std::ptrdiff_t>(own)));
    auto under = [](const std::vector<std::string> &path, const std::vector<std::string> &base) {
      return path.size() >= base.size() && std::equal(base.begin(), base.end(), path.begin());
    };
    std::size_t pass_at = i + own;
    while (pass_at < errors.size() && under(errors[pass_at].instance_path, data_path) &&
           under(errors[pass_at].schema_path, additional))
      ++pass_at;
    errors.insert(errors.begin() + static_cast<std::ptrdiff_t>(pass_at),
                  std::make_move_iterator(reordered.begin() + static_cast<std::ptrdiff_t>(own)),
                  std::make_move_iterator(reordered.end()));
    i = pass_at + (reordered.size() - own);
  }
}

// ajv 6's error object, as newman's sandbox gives it: no instancePath, "should" for "must",
// and with allErrors off a missing property named as the code it checks ('.id').
Dynamic error_to_ajv6(const SchemaError &e, bool all_errors) {
  ScriptMap m;
  m.set("keyword", Dynamic::from_text(e.keyword));
  m.set("dataPath", Dynamic::from_text(dotted(e.instance_path)));
  m.set("schemaPath", Dynamic::from_text("#" + json_pointer_of(e.schema_path)));
  ScriptMap p;
  std::string message = ajv6_message(e);
  for (const auto &entry : params_of(e).entries()) {
    if (entry.key.view() == "tv4Index" || entry.key.view() == "tv4Path")
      continue;
    const Dynamic &v = read_through(entry.value);
    if (!all_errors && entry.key.view() == "missingProperty" && v.is_string()) {
      const std::string name = v.as_string().str();
      const std::string code = dotted({name});
      const std::size_t at = message.find("'" + name + "'");
      if (at != std::string::npos)
        message.replace(at + 1, name.size(), code);
      p.set(entry.key, Dynamic::from_text(code));
      continue;
    }
    p.set(entry.key, v.clone());
  }
  m.set("params", Dynamic::from_map(std::move(p)));
  m.set("message", Dynamic::from_text(message));
  return Dynamic::from_map(std::move(m));
}

Dynamic error_to_ajv(const SchemaError &e) {
  ScriptMap m;
  m.set("instancePath", Dynamic::from_text(json_pointer_of(e.instance_path)));
  m.set("dataPath", Dynamic::from_text(dotted(e.instance_path)));
  m.set("schemaPath", Dynamic::from_text("#" + json_pointer_of(e.schema_path)));
  m.set("keyword", Dynamic::from_text(e.keyword));
  ScriptMap p;
  for (const auto &entry : params_of(e).entries())
    if (entry.key.view() != "tv4Index" && entry.key.view() != "tv4Path")
      p.set(entry.key, entry.value.clone());
  m.set("params", Dynamic::from_map(std::move(p)));
  m.set("message", Dynamic::from_text(e.message));
  return Dynamic::from_map(std::move(m));
}

Dynamic error_to_tv4(const SchemaError &e) {
  ScriptMap m;
  m.set("message", Dynamic::from_text(e.tv4_message));
  m.set("code", Dynamic::from_int(e.tv4_code));
  Path data = e.instance_path;
  if (const Dynamic *p = params_of(e).find("tv4Path"); p && string_of(*p))
    data.push_back(string_of(*p)->str());
  Path schema = e.tv4_schema_path;
  if (const Dynamic *i = params_of(e).find("tv4Index"); i && i->is_int() && i->as_int() >= 0)
    schema.push_back(std::to_string(i->as_int()));
  m.set("dataPath", Dynamic::from_text(json_pointer_of(data)));
  m.set("schemaPath", Dynamic::from_text(json_pointer_of(schema)));
  return Dynamic::from_map(std::move(m));
}

} // namespace selvor::script::schema
