/*
 * Sends HTTP requests for a script and runs another request of the collection by name. A script's
 * map is turned into a RequestState, the run's sender sends it, and the response comes back as a
 * res object with a code added; a plain URL takes the same path as a map with one entry. Running
 * by name hands the caller's variables and change log to the target, then merges the target's
 * changes and test results into the shared RunState before any failure it reports is raised.
 */
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/native_flags.h"
#include "script/run/host_tables.h"
#include "script/run/request_sender.h"
#include "script/run/run_handles.h"
#include "script/run/run_variables.h"
#include "script/run/script_objects.h"
#include "script/run/script_request.h"
#include "script/run/script_rows.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::V;

// The null pointer means that the key is absent. A key holding null still counts as given, so a
// spec with body: null takes the body branch and its data is not read.
const Dynamic *entry(const ScriptMap &m, std::string_view key) {
  const Dynamic *v = m.find(key);
  return v ? &read_through(*v) : nullptr;
}

std::string text_of(const ScriptMap &m, std::string_view key) {
  const Dynamic *v = entry(m, key);
  return v ? script_value_to_text(*v) : std::string();
}

std::string upper(std::string_view s) { return ascii_upper(trim_name(s)); }

// Rows are appended and nothing is cleared, so the headers and header entries of one spec add up
// and repeated names are kept.
void header_rows(const Dynamic &value, std::vector<KeyValue> &rows) {
  const Dynamic &v = read_through(value);
  if (v.is(Kind::map)) {
    for (const auto &e : v.as_map().entries())
      rows.push_back(KeyValue{e.key.str(), script_value_to_text(e.value), {}, true});
    return;
  }
  for (auto &row : script_key_value_rows(v))
    rows.push_back(std::move(row));
}

// Reads a body of the form {mode, and an entry named after the mode}. A body that is no map is
// sent as its text, and a map without a known mode is sent whole as JSON: {mode: "raw", raw: "hi"}
// sends hi, {a: 1} sends the map. File uploads are refused by a throw, so the call must stay
// inside the try of request_from_script_spec.
void apply_body(RequestState &r, const Dynamic &body) {
  if (!body.is(Kind::map)) {
    r.body_mode = BodyMode::raw;
    r.body = script_value_to_text(body);
    return;
  }
  const auto &m = body.as_map();
  std::string mode = entry(m, "mode") ? text_of(m, "mode") : std::string();
  if (mode == "raw") {
    r.body_mode = BodyMode::raw;
    r.body = text_of(m, "raw");
    // The script may put anything at each level, so each is checked to be a map before the next is
    // read. Any language but exactly "json" leaves raw_format as it was.
    const Dynamic *options = entry(m, "options");
    if (options && options->is(Kind::map))
      if (const Dynamic *raw = entry(options->as_map(), "raw"); raw && raw->is(Kind::map))
        if (entry(raw->as_map(), "language") && text_of(raw->as_map(), "language") == "json")
          r.raw_format = RawFormat::json;
  } else if (mode == "urlencoded") {
    r.body_mode = BodyMode::form_url_encoded;
    // The spec's form entry may already have put rows here; the body's rows replace them and are
    // not added to them.
    r.form_params.clear();
    if (const Dynamic *rows = entry(m, "urlencoded"))
      header_rows(*rows, r.form_params);
  } else if (mode == "formdata") {
    r.body_mode = BodyMode::multipart_form;
    const Dynamic *parts = entry(m, "formdata");
    if (parts && parts->is(Kind::array))
      for (const auto &el : parts->as_array()) {
        const Dynamic &e = read_through(el);
        if (!e.is(Kind::map))
          continue;
        const auto &pm = e.as_map();
        const Dynamic *disabled = entry(pm, "disabled");
        // Only a real boolean true disables a part; the text "true" does not. This test comes
        // before the one for files, so a disabled file part is skipped and does not fail the
        // request.
        if ((disabled && disabled->is_bool() && disabled->as_bool()) || !entry(pm, "key"))
          continue;
        // Scripts come with collections made by others: they may not upload local files.
        if (text_of(pm, "type") == "file")
          throw std::runtime_error("cannot upload files from a script");
        MultipartParam p;
        p.key = text_of(pm, "key");
        p.value = text_of(pm, "value");
        r.multipart_params.push_back(std::move(p));
      }
  } else if (mode == "file") {
    // As the form's file parts: the descriptor is never sent in place of the file, and the
    // file itself is not read for a collection's script.
    throw std::runtime_error("cannot upload files from a script");
  } else if (mode == "graphql") {
    r.body_mode = BodyMode::graph_ql;
    const Dynamic *g = entry(m, "graphql");
    if (g && g->is(Kind::map)) {
      r.graphql.query = text_of(g->as_map(), "query");
      // Variables given as text are taken to be JSON already; encoding them again would send one
      // quoted string in place of an object.
      if (const Dynamic *vars = entry(g->as_map(), "variables"))
        r.graphql.variables =
            vars->is_string() ? vars->as_string().str() : script_value_to_json_text(*vars);
    }
  } else {
    r.body_mode = BodyMode::raw;
    r.raw_format = RawFormat::json;
    r.body = script_value_to_json_text(body);
  }
}

} // namespace

// Starts from the default request and overwrites what the spec names. Of json, body and data only
// the first one present is read, in that order, and it replaces the mode that form has set. Bad
// input comes back as an error value, not as an exception.
std::expected<RequestState, Error> request_from_script_spec(const ScriptMap &spec) {
  const Dynamic *url = entry(spec, "url");
  std::string url_text;
  if (url) {
    // A URL map is read by its raw text; one without raw is turned into text as a whole.
    if (url->is(Kind::map) && entry(url->as_map(), "raw"))
      url_text = text_of(url->as_map(), "raw");
    else
      url_text = script_value_to_text(*url);
  }
  // Trimming serves this test alone: a url of spaces is refused, but the text stored in the
  // request keeps its outer spaces.
  if (trim_name(url_text).empty())
    return std::unexpected("needs a url");
  RequestState r = default_request_state();
  r.url = url_text;
  r.method = entry(spec, "method") ? upper(text_of(spec, "method")) : "GET";
  if (const Dynamic *v = entry(spec, "headers"))
    header_rows(*v, r.headers);
  if (const Dynamic *v = entry(spec, "header"))
    header_rows(*v, r.headers);
  if (const Dynamic *form = entry(spec, "form"); form && form->is(Kind::map)) {
    for (const auto &e : form->as_map().entries())
      r.form_params.push_back(KeyValue{e.key.str(), script_value_to_text(e.value), {}, true});
    r.body_mode = BodyMode::form_url_encoded;
  }
  // Turns the throws of apply_body into the error value that callers of this function check for.
  try {
    if (const Dynamic *json = entry(spec, "json")) {
      r.body_mode = BodyMode::raw;
      r.raw_format = RawFormat::json;
      r.body = script_value_to_json_text(*json);
    } else if (const Dynamic *body = entry(spec, "body")) {
      apply_body(r, *body);
    } else if (const Dynamic *data = entry(spec, "data")) {
      r.body_mode = BodyMode::raw;
      if (data->is_string()) {
        r.body = data->as_string().str();
      } else {
        r.raw_format = RawFormat::json;
        r.body = script_value_to_json_text(*data);
      }
    }
  } catch (const std::runtime_error &e) {
    return std::unexpected(e.what());
  }
  const Dynamic *follow = entry(spec, "follow_redirects");
  // Redirects are followed unless the spec holds the boolean false: a missing entry or the text
  // "false" still follows them. The kind is tested first, so as_bool is called on a boolean only.
  r.settings.follow_redirects = !(follow && follow->is_bool()) || follow->as_bool();
  return r;
}

namespace {

NativeResult send_spec(const CallContext &ctx, const ScriptMap &spec) {
  auto &h = run_handles(ctx);
  auto request = request_from_script_spec(spec);
  if (!request)
    return std::unexpected(scrivel::make_runtime_error("http(...) " + request.error().message));
  RequestState &r = *request;
  // The spec is read before this test, so a bad spec is reported as such even in a run that has no
  // sender.
  if (!h.sender)
    return std::unexpected(scrivel::make_runtime_error("http(...) transport error: no sender"));
  auto response = h.sender->send(r);
  // Only a failed send raises an error; a response with a status such as 404 goes back to the
  // script as a normal result.
  if (!response)
    return std::unexpected(
        scrivel::make_runtime_error("http(...) transport error: " + response.error().message));
  Dynamic out = build_res_object(*response);
  // The status is optional; without one the key is still set, to unit.
  out.as_map().set("code", response->status ? Dynamic::from_int(*response->status) : Dynamic());
  return out;
}

NativeResult http_map(const CallContext &ctx, CallArgs a) { return send_spec(ctx, a[0]->as_map()); }

// Building a one-entry spec gives this overload the same checks and defaults as the map form:
// method GET, redirects followed.
NativeResult http_url(const CallContext &ctx, CallArgs a) {
  ScriptMap spec;
  spec.set("url", Dynamic::from_text(arg_text(a, 0)));
  return send_spec(ctx, spec);
}

NativeResult run_request(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  // Outside a collection there is nothing to run by name; saying so is clearer than the
  // "target not found" a lookup over no requests would give.
  if (!h.setup->run_named_request)
    return std::unexpected(scrivel::make_runtime_error(
        "runRequest is unavailable: this request is not part of a collection"));
  std::string name(arg_text(a, 0));
  // The variables and the log are copied out, and the target runs only after this call has
  // returned, so it works on a list that its own changes to the run state cannot disturb. The run
  // variables go ahead of the caller's earlier changes.
  VariableChangeLog changes = h.context->with([](RunState &s) {
    VariableChangeLog out;
    // Each run variable goes with its own type: as plain text the caller's number 3 would
    // reach the target as the text "3".
    for (const auto &[k, v] : s.run_vars.entries()) {
      auto t = s.run_var_types.find(k);
      out.push_back(
          VarChange{v, k, false, t == s.run_var_types.end() ? VarType::text : t->second, 0});
    }
    out.insert(out.end(), s.change_log.begin(), s.change_log.end());
    return out;
  });
  auto outcome = h.setup->run_named_request(trim_name(name), changes, h.setup->syntax);
  // No outcome leaves nothing to merge, so this error is raised at once; outcome->error is raised
  // after the merge below.
  if (!outcome)
    return std::unexpected(scrivel::make_runtime_error(outcome.error().message));
  // Merged before a failure is raised: the rows and writes of a target that could not be
  // sent show the caller what it did.
  h.context->with([&](RunState &s) {
    for (const VarChange &c : outcome->variable_changes) {
      // Only scope 0 changes that carry a value and are not unset reach run_vars. The others are
      // passed on through the change log alone, which takes the whole list.
      if (c.scope != 0 || !c.value || c.unset)
        continue;
      s.run_vars.set(c.name, *c.value);
      // A variable missing from run_var_types counts as text, as in the snapshot above. Without
      // the erase, a number overwritten by a text would go to the next target with its old type.
      if (c.value_type == VarType::text)
        s.run_var_types.erase(c.name);
      else
        s.run_var_types[c.name] = c.value_type;
    }
    s.change_log.insert(s.change_log.end(), outcome->variable_changes.begin(),
                        outcome->variable_changes.end());
    s.run_request_results.insert(s.run_request_results.end(), outcome->test_results.begin(),
                                 outcome->test_results.end());
  });
  if (outcome->error)
    return std::unexpected(
        scrivel::make_runtime_error("runRequest(" + name + ") failed: " + *outcome->error));
  // Neither an error nor a status means there is no response to build a res object from.
  if (!outcome->status)
    return unit_result();
  Dynamic out = build_res_object(*outcome);
  out.as_map().set("code", Dynamic::from_int(*outcome->status));
  return out;
}

// Both rows share one name, and the argument's type picks the function.
constexpr scrivel::NativeFnDesc http_table[] = {
    {"http", http_map, V, 1, {T::map}},
    {"http", http_url, V, 1, {T::string}},
};

constexpr scrivel::NativeFnDesc run_request_table[] = {
    {"run_request", run_request, V, 1, {T::string}},
    {"run_request", run_request, V, 2, {T::string, T::map}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> http_functions() { return http_table; }
std::span<const scrivel::NativeFnDesc> run_request_functions() { return run_request_table; }

} // namespace selvor::script
