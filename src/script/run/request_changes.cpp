/*
 * Collects the changes a script asks for on its request, then carries them into that request in
 * one step. The native functions write only to the pending record in RunState, through the run
 * context's lock, so a call alters no RequestState itself. apply_script_request_changes later
 * reads that record in a fixed order: whole replacements first, then header removals, then single
 * header and parameter sets. Last, it fills {{name}} placeholders from the variable log and the
 * locals, so placeholders inside values a script has just set are filled too.
 */
#include "script/run/request_changes.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "script/js/js_null.h"
#include "script/native_flags.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"
#include "script/run/run_variables.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::V;

std::string upper_trimmed(std::string_view s) { return ascii_upper(trim_name(s)); }

PendingRequestChanges &pending(RunState &s) { return s.pending; }

// Runs f on the pending record while the context's lock is held. The mutex is not recursive, so f
// must not reach for the context again: it would lock up the run.
template <class F> NativeResult change(const CallContext &ctx, F &&f) {
  run_handles(ctx).context->with([&](RunState &s) { f(pending(s)); });
  return unit_result();
}

// Name/value rows of a header value: an array element by element, a map with "key" or
// "name" as one row, any other map entry by entry, and any other value by its text as one
// "Name: value" line. A line is kept rather than dropped like other plain values: scripts hand
// headers in the shape they hold, and "Content-Type: application/json" is one of them; a text
// without a colon (a number, a boolean) still gives no row.
void header_pairs_of(const Dynamic &value, NamePairs &out) {
  // Arrays recurse, so rows nested in inner arrays come out flat and in order.
  const Dynamic &v = read_through(value);
  if (v.is(Kind::array)) {
    for (const auto &e : v.as_array())
      header_pairs_of(e, out);
    return;
  }
  if (!v.is(Kind::map)) {
    const std::string line = script_value_to_text(v);
    // Only the first colon splits: "X-Time: 10:30" gives the name "X-Time" and the value "10:30".
    if (const std::size_t colon = line.find(':'); colon != std::string::npos)
      out.emplace_back(std::string(trim_unicode(std::string_view(line).substr(0, colon))),
                       std::string(trim_unicode(std::string_view(line).substr(colon + 1))));
    return;
  }
  const auto &m = v.as_map();
  // "key" wins when a map has both "key" and "name". A row without "value" still counts and gets
  // an empty value.
  const Dynamic *key = m.find("key");
  if (!key)
    key = m.find("name");
  if (key) {
    const Dynamic *val = m.find("value");
    out.emplace_back(script_value_to_text(*key), val ? script_value_to_text(*val) : std::string());
    return;
  }
  for (const auto &e : m.entries())
    out.emplace_back(e.key.str(), script_value_to_text(e.value));
}

// Reads the names from the request map the script passes in, not from the stored request. A value
// that is no map, or has no "headers", gives an empty list.
std::vector<std::string> request_header_names(const Dynamic &request) {
  std::vector<std::string> names;
  const Dynamic &r = read_through(request);
  if (!r.is(Kind::map))
    return names;
  const Dynamic *headers = r.as_map().find("headers");
  if (!headers)
    return names;
  // A map of name to value, or a list of key/value rows.
  const Dynamic &h = read_through(*headers);
  // Map keys are taken directly rather than through header_pairs_of, which would read a map
  // holding a header called "key" or "name" as one single row.
  if (h.is(Kind::map))
    for (const auto &e : h.as_map().entries())
      names.push_back(e.key.str());
  if (h.is(Kind::array)) {
    NamePairs rows;
    header_pairs_of(h, rows);
    for (auto &row : rows)
      names.push_back(std::move(row.first));
  }
  return names;
}

NativeResult set_header(const CallContext &ctx, CallArgs a) {
  return change(ctx, [&](PendingRequestChanges &p) {
    p.header_sets.emplace_back(std::string(arg_text(a, 0)), std::string(arg_text(a, 1)));
  });
}
NativeResult remove_header(const CallContext &ctx, CallArgs a) {
  return change(ctx,
                [&](PendingRequestChanges &p) { p.header_removals.emplace_back(arg_text(a, 0)); });
}
NativeResult set_param(const CallContext &ctx, CallArgs a) {
  return change(ctx, [&](PendingRequestChanges &p) {
    p.param_sets.emplace_back(std::string(arg_text(a, 0)), std::string(arg_text(a, 1)));
  });
}
NativeResult set_url(const CallContext &ctx, CallArgs a) {
  return change(ctx, [&](PendingRequestChanges &p) { p.url = std::string(arg_text(a, 0)); });
}
NativeResult set_method(const CallContext &ctx, CallArgs a) {
  return change(ctx, [&](PendingRequestChanges &p) { p.method = std::string(arg_text(a, 0)); });
}
NativeResult set_body(const CallContext &ctx, CallArgs a) {
  return change(ctx, [&](PendingRequestChanges &p) { p.body = std::string(arg_text(a, 0)); });
}
NativeResult set_headers(const CallContext &ctx, CallArgs a) {
  // The rows are turned into text before change takes the lock, which then covers only the moves.
  NamePairs rows;
  for (const auto &e : a[0]->as_map().entries())
    rows.emplace_back(e.key.str(), script_value_to_text(e.value));
  return change(ctx, [&](PendingRequestChanges &p) {
    for (auto &r : rows)
      p.header_sets.push_back(std::move(r));
  });
}
// A time-out in milliseconds; the request takes it in whole seconds, rounded up. Applied, not
// ignored: a script that sets one must not be told it did when the send keeps its own.
NativeResult set_timeout(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  std::optional<std::int64_t> ms;
  // The upper bound keeps the cast inside the 64-bit range, and NaN fails both comparisons. A
  // fraction is cut: 1500.7 becomes 1500.
  if (v.is_int())
    ms = v.as_int();
  else if (v.is_float() && v.as_float() >= 0 && v.as_float() < 9e15)
    ms = static_cast<std::int64_t>(v.as_float());
  // A wrong kind or a negative number leaves a console warning and returns normally, so the script
  // goes on.
  if (!ms || *ms < 0) {
    run_handles(ctx).context->with([](RunState &s) {
      s.console_lines.push_back("[WARN] set_timeout takes a number of milliseconds; the "
                                "time-out was left as it was");
    });
    return unit_result();
  }
  return change(ctx, [&](PendingRequestChanges &p) { p.timeout_ms = *ms; });
}
NativeResult set_header_object(const CallContext &ctx, CallArgs a) {
  NamePairs rows;
  header_pairs_of(*a[0], rows);
  return change(ctx, [&](PendingRequestChanges &p) {
    for (auto &r : rows)
      p.header_sets.push_back(std::move(r));
  });
}
NativeResult clear_headers(const CallContext &ctx, CallArgs a) {
  auto names = request_header_names(*a[0]);
  return change(ctx, [&](PendingRequestChanges &p) {
    // Sets are applied after removals, so the ones recorded earlier must go, or they would bring
    // cleared headers back. A set_header call made after this one still takes effect.
    p.header_sets.clear();
    for (auto &n : names)
      p.header_removals.push_back(std::move(n));
  });
}
// Works as clear_headers does, then records the new rows as sets. A name in both the old and the
// new headers is first removed and then added with its new value.
NativeResult repopulate_headers(const CallContext &ctx, CallArgs a) {
  auto names = request_header_names(*a[0]);
  NamePairs rows;
  header_pairs_of(*a[1], rows);
  return change(ctx, [&](PendingRequestChanges &p) {
    p.header_sets.clear();
    for (auto &n : names)
      p.header_removals.push_back(std::move(n));
    for (auto &r : rows)
      p.header_sets.push_back(std::move(r));
  });
}

// The parameter types matter to the bodies: set_headers calls as_map unchecked and relies on its
// map entry, while set_timeout accepts any value and tests the kind itself.
constexpr scrivel::NativeFnDesc request_changes_table[] = {
    {"set_header", set_header, V, 2, {T::string, T::string}},
    {"remove_header", remove_header, V, 1, {T::string}},
    {"set_param", set_param, V, 2, {T::string, T::string}},
    {"set_url", set_url, V, 1, {T::string}},
    {"set_method", set_method, V, 1, {T::string}},
    {"set_body", set_body, V, 1, {T::string}},
    {"set_headers", set_headers, V, 1, {T::map}},
    {"set_timeout", set_timeout, V, 1, {T::any}},
    {"set_header_object", set_header_object, V, 1, {T::any}},
    {"clear_headers", clear_headers, V, 1, {T::map}},
    {"repopulate_headers", repopulate_headers, V, 2, {T::map, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> request_change_functions() { return request_changes_table; }

void upsert_key_value_row(std::vector<KeyValue> &rows, std::string_view name, std::string value) {
  for (auto &row : rows)
    if (iequals_ascii(row.key, name)) {
      row.value = std::move(value);
      row.enabled = true;
      return;
    }
  rows.push_back(KeyValue{std::string(name), std::move(value), {}, true});
}

// Makes a single pass and does not scan inserted text again: with a = "{{b}}", "{{a}}" becomes
// "{{b}}". In "x/{{id}}/y" the marks are found at 2 and 6, the name is "id", and the search
// resumes at 8. Spaces round a name are trimmed for the lookup only.
std::string script_interpolate(std::string_view s, const OrderedStringMap &values) {
  std::string out;
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t open = s.find("{{", pos);
    if (open == std::string_view::npos)
      break;
    // An opening mark without a closing one ends the loop, and the rest is copied as written.
    std::size_t close = s.find("}}", open + 2);
    if (close == std::string_view::npos)
      break;
    out.append(s.substr(pos, open - pos));
    std::string_view inner = trim_name(s.substr(open + 2, close - open - 2));
    if (const std::string *v = values.find(inner))
      out.append(*v);
    else
      out.append(s.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out.append(s.substr(pos));
  return out;
}

void apply_script_request_changes(RequestState &request, const PendingRequestChanges &p,
                                  const VariableChangeLog &log, const OrderedStringMap &locals) {
  if (p.method)
    request.method = upper_trimmed(*p.method);
  // The request object's URL carries its query: separate rows would repeat it.
  if (p.url_with_query) {
    request.url = *p.url_with_query;
    request.params.clear();
  }
  if (p.object_body) {
    request.body_mode = BodyMode::raw;
    request.body = *p.object_body;
  }
  if (p.form_rows)
    request.form_params = *p.form_rows;
  // Comes after url_with_query, so set_url's text wins when both are present, with the rows
  // already cleared.
  if (p.url)
    request.url = *p.url;
  if (p.header_rows)
    request.headers = *p.header_rows;
  if (p.body)
    request.body = *p.body;
  // Adding 999 rounds up: 1 ms gives 1 second, 1500 ms gives 2, and 0 stays 0.
  if (p.timeout_ms)
    request.settings.timeout_secs = static_cast<std::uint64_t>((*p.timeout_ms + 999) / 1000);
  if (p.max_redirects) {
    // Clamping first keeps the narrowing cast from wrapping. Zero or a negative count turns
    // redirects off.
    const std::int64_t n = std::clamp<std::int64_t>(*p.max_redirects, 0, UINT32_MAX);
    request.settings.max_redirects = static_cast<std::uint32_t>(n);
    request.settings.follow_redirects = n > 0;
  }
  // Removals must precede the sets, or a header cleared and then set again would be lost.
  for (const auto &name : p.header_removals)
    std::erase_if(request.headers,
                  [&](const KeyValue &row) { return iequals_ascii(row.key, name); });
  for (const auto &[name, value] : p.header_sets)
    upsert_key_value_row(request.headers, name, value);
  for (const auto &[name, value] : p.param_sets)
    upsert_key_value_row(request.params, name, value);

  // Replays the log in order, so the last write to a name counts and an unset takes the name out
  // again. The scope of a change is not looked at.
  OrderedStringMap values;
  for (const VarChange &c : log) {
    if (!c.unset && c.value)
      values.set(c.name, *c.value);
    else if (c.unset && c.name != "*")
      remove_name(values, c.name);
  }
  // Locals go in last and so win over a logged variable of the same name.
  for (const auto &[k, v] : locals.entries())
    values.set(k, v);
  if (values.empty())
    return;
  auto fill = [&](std::string &text) {
    if (text.find("{{") != std::string::npos)
      text = script_interpolate(text, values);
  };
  // Copied before filling, because fill overwrites the path values in place and the call at the
  // end needs the earlier texts as well.
  const std::vector<KeyValue> written = request.path_params;
  fill(request.url);
  fill(request.body);
  // Only row values are filled; a placeholder in a row's key stays as written.
  for (auto *rows : {&request.params, &request.path_params, &request.headers, &request.form_params})
    for (auto &row : *rows)
      fill(row.value);
  fill(request.auth.token);
  fill(request.auth.api_key_value);
  send_emptied_path_params(request, written);
}

} // namespace selvor::script
