#include "script/schema/json_schema.h"

#include "script/js/js_null.h"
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
