#include "script/schema/json_schema.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <set>

// The schema functions of the script host: validate, and the last validation's errors.
namespace selvor::script::schema {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::ScriptMap;

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::NativeResult;

// The errors of the last validation of the run on this thread; another run sees none, so no
// instance data passes from one script run to the next.
struct LastErrors {
  std::weak_ptr<ScriptRunContext> run;
  std::vector<SchemaError> errors;
  // ajv's allErrors option of the validation that made them.
  bool all_errors = true;
  // The instance's own errors (ajv.errors, errorsText()): those of its last validate(schema,
  // data), which a function compile gave does not set.
  std::vector<SchemaError> instance_errors;
  bool instance_all_errors = true;
  // The texts of the schemas ajv compiled.
  std::set<std::string, std::less<>> compiled;
};
thread_local LastErrors last;

std::vector<SchemaError> &last_errors(const CallContext &ctx) {
  const auto &run = run_handles(ctx).context;
  const bool same =
      !last.run.expired() && !last.run.owner_before(run) && !run.owner_before(last.run);
  if (!same) {
    last.run = run;
    last.errors.clear();
    last.instance_errors.clear();
    last.compiled.clear();
  }
  return last.errors;
}

// tv4's schemas added by URI, for the run on this thread, as the errors above.
struct AddedSchemas {
  std::weak_ptr<ScriptRunContext> run;
  SchemaRegistry schemas;
};
thread_local AddedSchemas added;

SchemaRegistry &added_schemas(const CallContext &ctx) {
  const auto &run = run_handles(ctx).context;
  const bool same =
      !added.run.expired() && !added.run.owner_before(run) && !run.owner_before(added.run);
  if (!same) {
    added.run = run;
    added.schemas.clear();
  }
  return added.schemas;
}

std::vector<SchemaError> only(std::vector<SchemaError> errors, bool ajv) {
  std::erase_if(errors, [&](const SchemaError &e) { return ajv ? !e.in_ajv : !e.in_tv4; });
  return errors;
}

bool store(const CallContext &ctx, std::vector<SchemaError> errors) {
  last_errors(ctx) = std::move(errors);
  return last.errors.empty();
}

// The last errors keep both libraries' views; each reader takes its own, so ajv_errors after
// json_schema_valid shows ajv's errors and tv4_error tv4's.
std::vector<const SchemaError *> view(const std::vector<SchemaError> &errors, bool ajv) {
  std::vector<const SchemaError *> out;
  for (const auto &e : errors)
    if (ajv ? e.in_ajv : e.in_tv4)
      out.push_back(&e);
  return out;
}

std::vector<const SchemaError *> tv4_order(const std::vector<SchemaError> &errors) {
  std::vector<const SchemaError *> out = view(errors, false);
  std::stable_partition(out.begin(), out.end(),
                        [](const SchemaError *e) { return !e->additional_property; });
  return out;
}

// The data as JavaScript lists its members: no marker keys, and no methods of a class instance
// (its prototype holds them there). A plain object's function members stay: both libraries
// count them.
Dynamic listed_form(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is(scrivel::Kind::map) && !is_js_null(v)) {
    const ScriptMap &m = v.as_map();
    ScriptMap out;
    for (const std::string &key : js_enumerable_entries(m))
      if (const Dynamic *found = m.find(key))
        out.set(scrivel::ImmutableString(key), listed_form(*found));
    return Dynamic::from_map(std::move(out));
  }
  if (v.is(scrivel::Kind::array)) {
    Array out;
    for (const Dynamic &e : v.as_array())
      out.push_back(listed_form(e));
    Dynamic list = Dynamic::from_array(std::move(out));
    list.set_tag(v.tag());
    return list;
  }
  return v.clone();
}

Validation validate_data(const Dynamic &data, const Dynamic &schema) {
  return validate(listed_form(data), schema);
}

// The system's own check refuses what either library refuses: tv4 knows no const, no false
// schema and no numeric exclusive limits. Only the last bits of a float quotient, which ajv
// alone holds against multipleOf (0.3 of 0.1), do not fail it.
NativeResult f_valid(const CallContext &ctx, CallArgs a) {
  store(ctx, validate_data(*a[0], *a[1]).errors);
  const auto &errors = last_errors(ctx);
  return Dynamic::from_bool(std::none_of(errors.begin(), errors.end(), [](const SchemaError &e) {
    return e.in_tv4 || (e.in_ajv && e.keyword != "multipleOf");
  }));
}

Validation validate_tv4(const CallContext &ctx, const Dynamic &data, const Dynamic &schema) {
  const SchemaRegistry &schemas = added_schemas(ctx);
  return validate(listed_form(data), schema, false, schemas.empty() ? nullptr : &schemas);
}

// tv4.addSchema(uri, schema), or addSchema(schema) under the schema's own id.
NativeResult f_tv4_add_schema(const CallContext &ctx, CallArgs a) {
  const bool by_id = read_through(*a[1]).is_unit();
  const Dynamic &schema = read_through(by_id ? *a[0] : *a[1]);
  std::string uri = by_id ? std::string() : js_string_of(*a[0]);
  if (by_id)
    if (const ScriptMap *m = map_of(schema))
      if (const Dynamic *id = m->find("id"); id && read_through(*id).is_string())
        uri = js_string_of(*id);
  if (uri.empty())
    return Dynamic::from_bool(false);
  // A URI's empty fragment names the same schema.
  if (uri.ends_with('#'))
    uri.pop_back();
  added_schemas(ctx)[uri] = schema.clone();
  return Dynamic::from_bool(true);
}

NativeResult f_tv4_validate(const CallContext &ctx, CallArgs a) {
  store(ctx, validate_tv4(ctx, *a[0], *a[1]).errors);
  return Dynamic::from_bool(view(last_errors(ctx), false).empty());
}

// The first schema object with a format keyword, as the JSON pointer ajv names it by; none
// when no schema names a format. Values that are data, not schemas, are not searched.
std::optional<std::pair<std::string, std::string>> first_format(const Dynamic &schema,
                                                                const std::string &at = "") {
  const Dynamic &s = read_through(schema);
  if (const ScriptMap *m = map_of(s); m && !is_js_null(s)) {
    if (const Dynamic *f = m->find("format"); f && read_through(*f).is_string())
      return std::make_pair(js_string_of(*f), at);
    for (const auto &e : m->entries()) {
      const std::string_view key = e.key.view();
      if (key == "enum" || key == "const" || key == "default" || key == "examples")
        continue;
      if (auto found = first_format(e.value, at + "/" + std::string(key)))
        return found;
    }
  } else if (s.is(scrivel::Kind::array)) {
    std::size_t i = 0;
    for (const Dynamic &item : s.as_array())
      if (auto found = first_format(item, at + "/" + std::to_string(i++)))
        return found;
  }
  return std::nullopt;
}

NativeResult f_ajv_validate(const CallContext &ctx, CallArgs a) {
  const ScriptSyntax syntax = run_handles(ctx).setup->syntax;
  // The Bruno runner's ajv 8 carries no formats: a schema naming one does not compile.
  if (syntax == ScriptSyntax::bruno)
    if (auto format = first_format(*a[0]))
      return std::unexpected(js_error("Error: unknown format \"" + format->first +
                                      "\" ignored in schema at path \"#" + format->second + "\""));
  // The runner's ajv 8 is in strict mode, whose type checks its logger writes as warnings on
  // the console; a schema it has compiled is not compiled again.
  if (syntax == ScriptSyntax::bruno) {
    last_errors(ctx);
    if (last.compiled.insert(script_value_to_text(*a[0])).second)
      if (auto &context = run_handles(ctx).context)
        context->with([&](RunState &s) {
          for (std::string &line : ajv_strict_type_warnings(*a[0]))
            s.console_lines.push_back("[WARN] " + std::move(line));
        });
  }
  // newman's ajv 6 checks the formats it knows, as the system's own check does not.
  Validation v = validate(listed_form(*a[1]), *a[0], syntax == ScriptSyntax::postman);
  // ajv refuses to compile such a schema: the script sees its error.
  if (v.unresolved)
    return std::unexpected(js_error("Error: " + *v.unresolved));
  auto errors = only(std::move(v.errors), true);
  const bool ok = errors.empty();
  const bool all_errors = read_through(*a[2]).as_bool();
  if (syntax == ScriptSyntax::postman)
    ajv6_required_order(errors, *a[0]);
  if (!all_errors && errors.size() > 1)
    errors.resize(1);
  if (a.size() > 3 && read_through(*a[3]).as_bool()) {
    last_errors(ctx);
    last.instance_errors.clear();
    for (const SchemaError &e : errors) {
      SchemaError copy{e.instance_path,       e.schema_path,    e.tv4_schema_path, e.message,
                       e.tv4_message,         e.params.clone(), e.keyword,         e.tv4_code,
                       e.additional_property, e.in_ajv,         e.in_tv4,          e.data_keys,
                       e.in_properties_pass};
      last.instance_errors.push_back(std::move(copy));
    }
    last.instance_all_errors = all_errors;
  }
  store(ctx, std::move(errors));
  last.all_errors = all_errors;
  return Dynamic::from_bool(ok);
}

// The errors of the last validation, or with `true` the instance's own.
NativeResult f_ajv_errors(const CallContext &ctx, CallArgs a) {
  last_errors(ctx);
  const bool instance = !a.empty() && read_through(*a[0]).as_bool();
  const auto errors = view(instance ? last.instance_errors : last.errors, true);
  const bool all_errors = instance ? last.instance_all_errors : last.all_errors;
  if (errors.empty())
    return js_null();
  // newman's ajv is version 6 and the Bruno runner's version 8, whose errors have no dataPath.
  const ScriptSyntax syntax = run_handles(ctx).setup->syntax;
  Array out;
  for (const SchemaError *e : errors) {
    out.push_back(syntax == ScriptSyntax::postman ? error_to_ajv6(*e, all_errors)
                                                  : error_to_ajv(*e));
    if (syntax == ScriptSyntax::bruno)
      out.back().as_map().remove("dataPath");
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult f_ajv_errors_text(const CallContext &ctx, CallArgs) {
  const auto errors = view(last_errors(ctx), true);
  if (errors.empty())
    return Dynamic::from_text("No errors");
  const bool postman = run_handles(ctx).setup->syntax == ScriptSyntax::postman;
  std::string out;
  for (const SchemaError *e : errors) {
    out += out.empty() ? "data" : ", data";
    if (postman) {
      const Dynamic six = error_to_ajv6(*e, last.all_errors);
      out += js_string_of(*six.as_map().find("dataPath")) + " " +
             js_string_of(*six.as_map().find("message"));
    } else {
      out += json_pointer_of(e->instance_path) + " " + e->message;
    }
  }
  return Dynamic::from_text(out);
}

// errorsText(errors, { separator, dataVar }): the errors given (the instance's own when none are),
// each led by the data's name and its path (ajv 6's dataPath in newman's sandbox, ajv 8's
// instancePath in the Bruno runner's). Ajv 6 words an empty list as nothing, 8 as "No errors".
NativeResult f_ajv_errors_text_of(const CallContext &ctx, CallArgs a) {
  const Dynamic &given = read_through(*a[0]);
  const Dynamic &options = read_through(*a[1]);
  const auto option = [&](std::string_view key, std::string_view fallback) {
    const Dynamic *v = options.is(scrivel::Kind::map) ? options.as_map().find(key) : nullptr;
    return v && !read_through(*v).is_unit() ? js_string_of(*v) : std::string(fallback);
  };
  const std::string separator = option("separator", ", ");
  const std::string data = option("dataVar", "data");
  const bool postman = run_handles(ctx).setup->syntax == ScriptSyntax::postman;
  Array errors;
  if (given.is(scrivel::Kind::array)) {
    for (const Dynamic &e : given.as_array())
      errors.push_back(e.clone());
  } else if (is_js_nullish(given)) {
    Dynamic instance = Dynamic::from_bool(true);
    Dynamic *const own[] = {&instance};
    const NativeResult last_list = f_ajv_errors(ctx, CallArgs(own));
    if (last_list && read_through(*last_list).is(scrivel::Kind::array))
      for (const Dynamic &e : read_through(*last_list).as_array())
        errors.push_back(e.clone());
  }
  if (errors.empty() && (!postman || !given.is(scrivel::Kind::array)))
    return Dynamic::from_text("No errors");
  std::string out;
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const Dynamic &e = read_through(errors[i]);
    const scrivel::ScriptMap *m = e.is(scrivel::Kind::map) ? &e.as_map() : nullptr;
    const auto field = [&](std::string_view key) {
      const Dynamic *v = m ? m->find(key) : nullptr;
      return v ? js_string_of(*v) : std::string("undefined");
    };
    out += (i == 0 ? "" : separator) + data + field(postman ? "dataPath" : "instancePath") + " " +
           field("message");
  }
  return Dynamic::from_text(out);
}

NativeResult f_tv4_error(const CallContext &ctx, CallArgs) {
  const auto order = tv4_order(last_errors(ctx));
  return order.empty() ? js_null() : error_to_tv4(*order.front());
}

NativeResult f_tv4_result(const CallContext &ctx, CallArgs a) {
  store(ctx, validate_tv4(ctx, *a[0], *a[1]).errors);
  const auto order = tv4_order(last_errors(ctx));
  const bool ok = order.empty();
  // tv4's own order, and null for no error, as JSON.stringify shows them.
  ScriptMap m;
  if (read_through(*a[2]).as_bool()) {
    Array errors;
    for (const SchemaError *e : order)
      errors.push_back(error_to_tv4(*e));
    m.set("errors", Dynamic::from_array(std::move(errors)));
  } else {
    m.set("error", order.empty() ? js_null() : error_to_tv4(*order.front()));
  }
  m.set("missing", Dynamic::from_array(Array()));
  m.set("valid", Dynamic::from_bool(ok));
  return Dynamic::from_map(std::move(m));
}

namespace T = scrivel::type_ids;
using native_flags::V;
const scrivel::NativeFnDesc schema_api_table[] = {
    {"json_schema_valid", f_valid, V, 2, {T::any, T::any}, T::boolean},
    {"ajv_validate", f_ajv_validate, V, 3, {T::any, T::any, T::boolean}, T::boolean},
    {"ajv_errors", f_ajv_errors, V, 0, {}},
    {"ajv_errors", f_ajv_errors, V, 1, {T::boolean}},
    {"ajv_validate", f_ajv_validate, V, 4, {T::any, T::any, T::boolean, T::boolean}, T::boolean},
    {"ajv_errors_text", f_ajv_errors_text, V, 0, {}, T::string},
    {"ajv_errors_text", f_ajv_errors_text_of, V, 2, {T::any, T::any}, T::string},
    {"tv4_validate", f_tv4_validate, V, 2, {T::any, T::any}, T::boolean},
    {"tv4_error", f_tv4_error, V, 0, {}},
    {"tv4_add_schema", f_tv4_add_schema, V, 2, {T::any, T::any}, T::boolean},
    {"tv4_validate_result", f_tv4_result, V, 3, {T::any, T::any, T::boolean}, T::map},
};

} // namespace

std::span<const scrivel::NativeFnDesc> schema_functions() { return schema_api_table; }

} // namespace selvor::script::schema
