#include "script/schema/json_schema.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <charconv>
#include <ranges>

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

// A path as ajv 6 writes it in code; with `data_keys`, each key the schema does not name as
// ajv 6's runtime key, ['key'], its text as it is.
std::string dotted(const Path &path, const std::vector<bool> *data_keys = nullptr) {
  std::string out;
  for (std::size_t at = 0; at < path.size(); ++at) {
    const std::string &s = path[at];
    if (data_keys && at < data_keys->size() && (*data_keys)[at]) {
      out += "['" + s + "']";
      continue;
    }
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

namespace {

SchemaError copy_of(const SchemaError &e) {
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
  c.data_keys = e.data_keys;
  c.in_properties_pass = e.in_properties_pass;
  return c;
}

bool starts_with(const Path &path, const Path &prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

} // namespace

// ajv 6 reports a missing required property whose `properties` schema has rules from its
// properties pass, after the required keyword's own (those with no such schema): that pass
// checks the additional properties first, then each of `properties` in order, the present
// ones' own errors and the missing ones' required error as they come; one whose schema is
// `false` is reported in both passes. Selvor's validator lists the whole required list, then
// the additional properties, then the properties: each object's run of required errors and
// the errors of its properties after it are put in ajv 6's order.
// The runs are taken from the last: a nested object's errors are in order before its
// parent's pass moves them.
void ajv6_required_order(std::vector<SchemaError> &errors, const Dynamic &root) {
  auto same_run = [&](std::size_t a, std::size_t b) {
    return errors[b].keyword == "required" && errors[b].schema_path == errors[a].schema_path &&
           errors[b].instance_path == errors[a].instance_path;
  };
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < errors.size(); ++i)
    if (errors[i].keyword == "required" && (i == 0 || !same_run(i - 1, i)))
      starts.push_back(i);
  for (const std::size_t i : std::views::reverse(starts)) {
    std::size_t end = i + 1;
    while (end < errors.size() && same_run(i, end))
      ++end;
    // The object schema the errors' path names (its last segment is "required").
    const Path object_path(errors[i].schema_path.begin(), errors[i].schema_path.end() - 1);
    const Path &at_data = errors[i].instance_path;
    const Dynamic *at = &read_through(root);
    for (std::size_t k = 0; at && k < object_path.size(); ++k) {
      const std::string &seg = object_path[k];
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
    if (!props)
      continue;
    auto missing = [](const SchemaError &e) {
      const Dynamic *p =
          e.params.is(scrivel::Kind::map) ? e.params.as_map().find("missingProperty") : nullptr;
      return p && p->is(scrivel::Kind::string) ? p->as_string().str() : std::string();
    };
    // Each property's place in the properties pass, the additional ones' first (0).
    std::vector<std::string> order;
    for (const auto &entry : props->entries())
      order.push_back(entry.key.str());
    auto place_of = [&](std::string_view name) {
      return static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin()) +
             1;
    };
    Path additional = object_path;
    additional.push_back("additionalProperties");
    Path properties = object_path;
    properties.push_back("properties");
    // The errors after the run that the properties pass makes, with their places: those
    // under the additional properties' schema or a property of the data; the pattern
    // properties' come after all of them, as in the validator.
    std::vector<std::pair<std::size_t, SchemaError>> pass;
    std::size_t after = end;
    for (; after < errors.size(); ++after) {
      const SchemaError &e = errors[after];
      if (!starts_with(e.instance_path, at_data))
        break;
      const bool own_path = starts_with(e.schema_path, object_path);
      if (starts_with(e.schema_path, additional)) {
        pass.emplace_back(0, copy_of(e));
      } else if (e.instance_path.size() > at_data.size() &&
                 (starts_with(e.schema_path, properties) || !own_path) &&
                 place_of(e.instance_path[at_data.size()]) <= order.size()) {
        pass.emplace_back(place_of(e.instance_path[at_data.size()]), copy_of(e));
      } else {
        break;
      }
    }
    std::vector<SchemaError> reordered;
    for (std::size_t k = i; k < end; ++k) {
      const Dynamic *sub = props->find(missing(errors[k]));
      if (!sub || !ajv6_has_rules(read_through(*sub)))
        reordered.push_back(copy_of(errors[k]));
    }
    for (const auto &entry : props->entries()) {
      const Dynamic &own = read_through(entry.value);
      if (!(own.is_bool() && !own.as_bool()) && !ajv6_has_rules(own))
        continue;
      for (std::size_t k = i; k < end; ++k)
        if (missing(errors[k]) == entry.key.view()) {
          pass.emplace_back(place_of(entry.key.view()), copy_of(errors[k]));
          break;
        }
    }
    std::stable_sort(pass.begin(), pass.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &p : pass)
      reordered.push_back(std::move(p.second));
    errors.erase(errors.begin() + static_cast<std::ptrdiff_t>(i),
                 errors.begin() + static_cast<std::ptrdiff_t>(after));
    errors.insert(errors.begin() + static_cast<std::ptrdiff_t>(i),
                  std::make_move_iterator(reordered.begin()),
                  std::make_move_iterator(reordered.end()));
  }
}

std::string ajv6_data_path(const SchemaError &e) { return dotted(e.instance_path, &e.data_keys); }

// ajv 6's error object, as newman's sandbox gives it: no instancePath, "should" for "must",
// and with allErrors off a missing property named as the code it checks ('.id').
Dynamic error_to_ajv6(const SchemaError &e, bool all_errors) {
  ScriptMap m;
  m.set("keyword", Dynamic::from_text(e.keyword));
  m.set("dataPath", Dynamic::from_text(ajv6_data_path(e)));
  m.set("schemaPath", Dynamic::from_text("#" + json_pointer_of(e.schema_path)));
  ScriptMap p;
  std::string message = ajv6_message(e);
  for (const auto &entry : params_of(e).entries()) {
    if (entry.key.view() == "tv4Index" || entry.key.view() == "tv4Path")
      continue;
    const Dynamic &v = read_through(entry.value);
    if (!all_errors && !e.in_properties_pass && entry.key.view() == "missingProperty" &&
        v.is_string()) {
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
