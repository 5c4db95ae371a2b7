// The chai words jsonBody and jsonSchema, in Bruno's form and Postman's.
#include "script/chai/chai_json_words.h"

#include "domain/text/ascii.h"
#include "script/chai/chai_display.h"
#include "script/chai/chai_runtime.h"
#include "script/chai/chai_words.h"
#include "script/js/js_json.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/postman/pm_classes.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "script/schema/json_schema.h"
#include "scrivel/types/script_map.h"

#include <charconv>

namespace selvor::script {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;

namespace {

// One step of a path: index tells whether at (an array position) or key (a property name) is in
// use.
struct Step {
  bool index = false;
  std::size_t at = 0;
  std::string key;
};

// Splits a path into steps: a.b[0]["c.d"] gives the keys a and b, the index 0 and the key c.d.
// Only a malformed quoted bracket gives no result; other odd input still turns into steps.
std::optional<std::vector<Step>> parse_nested_path(std::string_view p) {
  std::vector<Step> steps;
  std::string name;
  // Empty names add no step, so the dot after a bracket in a[0].b is harmless and a..b reads like
  // a.b.
  auto end_name = [&] {
    if (!name.empty())
      steps.push_back({false, 0, std::move(name)});
    name.clear();
  };
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '.') {
      end_name();
      continue;
    }
    if (c != '[') {
      name += c;
      continue;
    }
    end_name();
    ++i;
    if (i < p.size() && (p[i] == '"' || p[i] == '\'')) {
      const char quote = p[i++];
      std::string key;
      bool closed = false;
      for (; i < p.size(); ++i) {
        // A backslash takes the next character as it is, so an escaped quote does not end the key.
        if (p[i] == '\\' && i + 1 < p.size()) {
          key += p[++i];
        } else if (p[i] == quote) {
          closed = true;
          break;
        } else {
          key += p[i];
        }
      }
      // Here i is on the closing quote, and the bracket must close right after it.
      if (!closed || i + 1 >= p.size() || p[i + 1] != ']')
        return std::nullopt;
      // Moves onto the closing bracket; the loop's own increment then steps past it.
      ++i;
      steps.push_back({false, 0, std::move(key)});
      continue;
    }
    const std::size_t close = p.find(']', i);
    // Without a closing bracket the rest of the path is the content, and i is set to the end so
    // that the loop stops.
    std::string_view inner = p.substr(i, close == std::string_view::npos ? close : close - i);
    i = close == std::string_view::npos ? p.size() : close;
    std::string_view digits = trim_ascii(inner, " ");
    if (digits.starts_with('+'))
      digits.remove_prefix(1);
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Only a whole unsigned number that fits is an index: [ 2 ] and [+2] both give 2. Text such as
    // [-1] or [1x], or a number too large, becomes a key with its spaces kept.
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size())
      steps.push_back({true, n, ""});
    else
      steps.push_back({false, 0, std::string(inner)});
  }
  end_name();
  return steps;
}

// Walks the steps by pointer and copies only the value it ends on. Index steps enter arrays only
// and key steps objects only, so [0] does not find a property named "0" and "length" finds nothing
// on an array. A path without steps gives the value itself.
std::optional<Dynamic> resolve_nested_path(const Dynamic &value, std::string_view path) {
  auto steps = parse_nested_path(path);
  if (!steps)
    return std::nullopt;
  const Dynamic *at = &read_through(value);
  for (const Step &s : *steps) {
    if (s.index) {
      if (!at->is(Kind::array) || s.at >= at->as_array().size())
        return std::nullopt;
      at = &read_through(at->as_array()[s.at]);
    } else {
      const scrivel::ScriptMap *m = map_of(*at);
      const Dynamic *next = m && !is_js_null(*at) ? m->find(s.key) : nullptr;
      if (!next)
        return std::nullopt;
      at = &read_through(*next);
    }
    // A step that lands on undefined counts as missing, even as the last one.
    if (at->is_unit())
      return std::nullopt;
  }
  return at->clone();
}

// The cast is unchecked: it relies on the table declaring the first argument of each word as an
// Assertion.
const Assertion &json_receiver(CallArgs a) {
  return static_cast<const Assertion &>(read_through(*a[0]).as_host());
}

// Fails when outcome and the negate flag agree: a false check without not uses the positive text,
// a true check under not the negated one. Otherwise it returns a copy of the assertion, so the
// chain can go on.
NativeResult verdict(const Assertion &x, bool outcome, const std::string &positive,
                     const std::string &negated) {
  const bool negate = x.has(Assertion::negate);
  if (outcome == negate) {
    const std::string text = negate ? negated : positive;
    return std::unexpected(
        js_error("AssertionError: " + (x.message ? *x.message + ": " : std::string()) + text));
  }
  return Dynamic::from_host(std::make_unique<Assertion>(x.copy()));
}

// Postman's jsonBody(path[, value]) on a response: the path in the parsed body, then its value.
NativeResult postman_json_body(const CallContext &ctx, const Assertion &x,
                               const postman::PmResponseData &r, CallArgs a) {
  const Dynamic &path_arg = read_through(*a[1]);
  const auto *path = string_of(path_arg);
  // A path that is not a string is not checked at all: the assertion passes, with or without not.
  if (!path)
    return Dynamic::from_host(std::make_unique<Assertion>(x.copy()));
  // A body that does not parse is no script error here. It is treated as undefined with nothing
  // found, so the path check below decides.
  const auto parsed = parse_json_to_script(postman::response_json_text(r.body.view()), true);
  const Dynamic body = parsed ? parsed->clone() : Dynamic();
  const auto found =
      parsed ? chai_path_value(ctx, *parsed, path->view(), true) : std::optional<Dynamic>();
  // This check obeys not as well, so under not a path that is found already fails here, before any
  // value is compared.
  if (auto e = chai_words::check(
          x, found.has_value(), "expected #{act} in response to contain property #{exp}",
          "expected #{act} in response to not contain property #{exp}", &path_arg, &body))
    return std::unexpected(std::move(e));
  // The argument count decides, not the value, so an explicit undefined is still compared. The
  // count includes the assertion itself.
  if (a.size() < 3)
    return Dynamic::from_host(std::make_unique<Assertion>(x.copy()));
  const Dynamic got = found ? found->clone() : Dynamic();
  const std::string at = "expected response body json at \"" + path->str() + "\"";
  // A missing path compares as undefined: under not, jsonBody("nope", undefined) fails.
  return chai_words::finish(x, chai_deep_equal(got, *a[2]),
                            at + " to contain #{exp} but got #{act}",
                            at + " to not contain #{exp} but got #{act}", a[2], &got);
}

bool bruno_syntax(const CallContext &ctx) {
  return run_handles(ctx).setup->syntax == ScriptSyntax::bruno;
}

// Bruno's forms serve Bruno scripts; every other script (Postman's and Scrivel's own) reaches
// Postman's, whose jsonBody asks for a response.
NativeResult f_json_body(const CallContext &ctx, CallArgs a) {
  const Assertion &x = json_receiver(a);
  if (!bruno_syntax(ctx)) {
    const auto *r = postman::pm_response_data(x.subject);
    // The flags are cleared on a copy so that not cannot turn the demand for a response around; x
    // keeps its own flags for the check that follows.
    Assertion plain = x.copy();
    plain.flags = 0;
    if (auto e = chai_words::check(plain, r != nullptr,
                                   "expecting a postman response object but got #{this}", ""))
      return std::unexpected(std::move(e));
    // r can be dereferenced because the check above has returned an error when it is null.
    return postman_json_body(ctx, x, *r, a);
  }
  // Three arguments are the assertion, a path and a value. A missing path never equals the value,
  // not even undefined, unlike in Postman's form.
  if (a.size() == 3) {
    const std::string path = script_value_to_text(read_through(*a[1]));
    auto found = resolve_nested_path(x.subject, path);
    return verdict(x, found && chai_deep_equal(*found, *a[2]),
                   "expected body to have nested property '" + path + "' equal to given value",
                   "expected body to not have nested property '" + path + "' equal to given value");
  }
  // With one argument its type picks the meaning: a string is a path that must exist, anything
  // else is compared with the whole body.
  if (const auto *path = string_of(read_through(*a[1])))
    return verdict(x, resolve_nested_path(x.subject, path->view()).has_value(),
                   "expected body to have nested property '" + path->str() + "'",
                   "expected body to not have nested property '" + path->str() + "'");
  return verdict(x, chai_deep_equal(x.subject, *a[1]), "expected body to deeply equal given value",
                 "expected body to not deeply equal given value");
}

// Reads a switch from the options object. The fallback applies only when the options or the key
// are absent; null, false and the integer 0 turn the switch off, and other values turn it on.
bool option_on(const Dynamic *options, std::string_view key, bool fallback) {
  const scrivel::ScriptMap *m = options ? map_of(*options) : nullptr;
  const Dynamic *v = m && !is_js_null(*options) ? m->find(key) : nullptr;
  if (!v)
    return fallback;
  const Dynamic &r = read_through(*v);
  if (is_js_null(r))
    return false;
  if (r.is_bool())
    return r.as_bool();
  return !(r.is_int() && r.as_int() == 0);
}

// A value as the schema validators see it: its JSON form, as JSON.stringify writes it (a Set
// is {}, NaN null, a Date its ISO text); null when it has none. `text` gets that JSON text,
// empty when there is none.
Dynamic json_form(const CallContext &ctx, const Dynamic &value, std::string *text = nullptr) {
  std::string out;
  // A write that did not complete may have left part of the text in out, so it is dropped.
  if (json_stringify_value(value, "", "", out, &ctx) != JsonWrite::written)
    out.clear();
  Dynamic parsed = out.empty() ? js_null() : parse_json_to_script(out, true).value_or(js_null());
  // The text is moved out only after it has been parsed above.
  if (text)
    *text = std::move(out);
  return parsed;
}

// Postman's form: the subject may be the response (its body is read as JSON), every error is
// listed in ajv 6's errorsText and formats are checked, as newman's sandbox checks them.
NativeResult postman_json_schema(const CallContext &ctx, CallArgs a) {
  const Assertion &x = json_receiver(a);
  const Dynamic &schema_value = read_through(*a[1]);
  // The schema must be an object, whatever not says; the user's message still leads.
  Assertion fresh;
  fresh.subject = schema_value.clone();
  fresh.message = x.message;
  // Arrays, null, regular expressions and objects with the "__js_proto" marker are refused as
  // schemas. The check runs on fresh, which takes over the user's message but not the flags of x.
  const bool object = map_of(schema_value) && !is_js_null(schema_value) &&
                      !chai_is_regexp(schema_value) && !map_of(schema_value)->find("__js_proto");
  if (auto e = chai_words::check(fresh, object, "expected #{this} to be an object", ""))
    return std::unexpected(std::move(e));
  Dynamic data = read_through(x.subject).clone();
  if (postman::pm_response_data(x.subject)) {
    postman::PmHandle response = postman::as_pm_object(x.subject);
    std::vector<Dynamic> none;
    auto parsed = response->call_method(ctx, response, "json", none);
    // Two failures are told apart: if the call yields no result at all, the word returns
    // undefined; if json itself failed, its error is passed on to the script.
    if (!parsed || !*parsed)
      return parsed ? std::move(*parsed) : NativeResult(Dynamic());
    data = std::move(**parsed);
  }
  data = json_form(ctx, data);
  auto v = schema::validate(data, schema_value, true);
  // Reported as an error before verdict is reached, so not cannot turn it into a pass.
  if (v.unresolved)
    return std::unexpected(js_error("Error: " + *v.unresolved));
  // The entries outside ajv's own list are removed before the rest are put in order, so they
  // neither appear in the text nor fail the assertion.
  std::erase_if(v.errors, [](const schema::SchemaError &e) { return !e.in_ajv; });
  schema::ajv6_required_order(v.errors, schema_value);
  std::string text;
  for (const auto &e : v.errors) {
    if (!e.in_ajv)
      continue;
    // Entries are joined with ", " and each begins with "data" and its path. The text doubles as
    // the result: verdict passes the schema when it is empty.
    text += (text.empty() ? "data" : ", data") + schema::ajv6_data_path(e) + " " +
            schema::ajv6_message(e);
  }
  return verdict(x, text.empty(),
                 "expected data to satisfy schema but found following errors: \n" +
                     (text.empty() ? std::string("No errors") : text),
                 "expected data to not satisfy schema");
}

NativeResult f_json_schema(const CallContext &ctx, CallArgs a) {
  if (!bruno_syntax(ctx))
    return postman_json_schema(ctx, a);
  const Assertion &x = json_receiver(a);
  const Dynamic *options = a.size() > 2 ? &read_through(*a[2]) : nullptr;
  // The Bruno runner's validator lists every error unless told otherwise (allErrors: true).
  const bool all_errors = option_on(options, "allErrors", true);
  // The schema is checked before the data, and a bad one is an error with or without not. Strict
  // checking is on unless the options turn it off.
  if (auto bad = schema::schema_check(*a[1], option_on(options, "strict", true)))
    return std::unexpected(js_error("AssertionError: JSON schema compile error: " + *bad));
  // Shown as JSON.stringify writes it; one with no such text (undefined, a function) is shown
  // as the empty text.
  std::string subject;
  // The text for the message is taken here, before any coercion, so a failure shows the subject as
  // it was and not the converted data.
  Dynamic as_json = json_form(ctx, x.subject, &subject);
  const Dynamic data = option_on(options, "coerceTypes", false)
                           ? schema::schema_coerce_types(as_json, *a[1])
                           : std::move(as_json);
  auto v = schema::validate(data, *a[1], true);
  if (v.unresolved)
    return std::unexpected(js_error("AssertionError: JSON schema compile error: " + *v.unresolved));
  std::string listed = "[";
  std::size_t counted = 0;
  for (const auto &e : v.errors) {
    if (!e.in_ajv)
      continue;
    // With allErrors off the list ends after one counted entry. The test comes after the in_ajv
    // filter, so a skipped entry does not use up that place.
    if (counted == 1 && !all_errors)
      break;
    Dynamic row = schema::error_to_ajv(e);
    row.as_map().remove("dataPath");
    listed += (counted ? "," : "") + script_value_to_json_text(row);
    ++counted;
  }
  listed += "]";
  // The count decides and not v.errors itself, which can hold skipped entries while the data still
  // passes.
  return verdict(x, counted == 0,
                 "expected " + subject + " to match JSON schema, validation errors: " + listed,
                 "expected " + subject + " to not match JSON schema");
}

constexpr scrivel::TypeId json_as_t = Assertion::type_id;
using native_flags::V;
namespace T = scrivel::type_ids;
// Each word has two rows, since its last argument is optional. Both lead to the same function,
// which tells the forms apart by a.size(); the arity includes the assertion, so jsonBody(path) has
// 2.
const scrivel::NativeFnDesc chai_json_words_table[] = {
    {"jsonBody", f_json_body, V, 2, {json_as_t, T::any}},
    {"jsonBody", f_json_body, V, 3, {json_as_t, T::any, T::any}},
    {"jsonSchema", f_json_schema, V, 2, {json_as_t, T::any}},
    {"jsonSchema", f_json_schema, V, 3, {json_as_t, T::any, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> chai_json_word_functions() { return chai_json_words_table; }

} // namespace selvor::script
