/*
 * Judges a response in a chai chain: its status code and reason, code class, headers, body, time
 * and size, with add_response_words putting the words into the table. A word takes the chain's
 * assertion as argument 0, reads the response data behind its subject, and ends in check or
 * finish, which apply the chain's not and build the failure text. What must hold before a word can
 * judge at all, such as the subject being a response, is checked on a copy without flags, so not
 * cannot turn that failure into a pass. The status words read the code through response_code,
 * while the reason words take it from the response data. The responseTime and responseSize getters
 * put a number in the subject's place, and the methods of the same names build on them.
 */
#include "script/chai/chai_words.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "domain/text/unicode_case.h"
#include "script/chai/chai_display.h"
#include "script/chai/chai_runtime.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/postman/pm_classes.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>

namespace selvor::script::chai_words {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

namespace {

// Callers may use out without a null test once this has succeeded. The value returned is an empty
// placeholder; what matters is whether an error came back.
NativeResult require_response(const Assertion &x, const postman::PmResponseData *&out) {
  // Written before the check, so out is null whenever the error is returned.
  out = postman::pm_response_data(x.subject);
  // With negate left set, check would pass on the false outcome and the caller would go on with a
  // null pointer.
  Assertion plain = x.copy();
  plain.flags = 0;
  if (auto e =
          check(plain, out != nullptr, "expecting a postman response object but got #{this}", ""))
    return std::unexpected(std::move(e));
  return Dynamic();
}

// The response's code member, as the status words read it: the response must have it and it
// must be a number, both checked without the chain's flags so that not never hides them.
NativeResult response_code(const CallContext &ctx, const Assertion &x) {
  // The data pointer is not read here: the call below serves as the test, and the code comes
  // through the property lookup that a script's own response.code would take.
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  Assertion plain = x.copy();
  plain.flags = 0;
  // The last argument turns nested paths off, so "code" is looked up as one key.
  auto code = chai_path_value(ctx, x.subject, "code", false);
  if (auto e = check(
          plain, code.has_value(),
          "expected #{this} to have property " + chai_inspect(Dynamic::from_text("code")), ""))
    return std::unexpected(std::move(e));
  // From here the subject is the code itself, so #{this} in the next failure shows the code and
  // not the response.
  plain.subject = read_through(*code).clone();
  if (auto e = check(plain, is_numeric_value(plain.subject), "expected #{this} to be a number", ""))
    return std::unexpected(std::move(e));
  return std::move(plain.subject);
}

// Both sides are compared as numbers. A text that is no number becomes NaN, which equals nothing,
// so the plain assertion fails and the negated one passes.
NativeResult status_code_check(const Assertion &x, const Dynamic &code, const Dynamic &want) {
  // JavaScript's number of the argument, so statusCode("204") holds on a 204.
  const double e = js_number_of(want);
  // The failure shows the converted number, not the argument as it was written.
  const Dynamic shown = js_number_value(e);
  return finish(x, js_number_of(code) == e,
                "expected response to have status code #{exp} but got #{act}",
                "expected response to not have status code #{act}", &shown, &code);
}

// The argument's type picks the test: a number is held against the code, anything else strictly
// against the reason. So status("200") compares the text with the reason, unlike
// statusCode("200").
NativeResult f_status(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  const Dynamic &want = read_through(*a[1]);
  if (is_numeric_value(want))
    return status_code_check(x, SELVOR_TRY(response_code(ctx, x)), want);
  // The reason is wrapped as a script value because both the strict comparison and the failure
  // text take one.
  const Dynamic reason = Dynamic::from_text(r->reason);
  return finish(x, js_strict_equal(reason, want),
                "expected response to have status reason #{exp} but got #{act}",
                "expected response to not have status reason #{act}", &want, &reason);
}

// There is no choice by type here: the argument is handed on as it is and status_code_check makes
// a number of it.
NativeResult f_status_code(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  return status_code_check(x, SELVOR_TRY(response_code(ctx, x)), read_through(*a[1]));
}

NativeResult f_status_reason(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  // The reason is read from r, so the subject must have proved to be a response before the lines
  // below run.
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  // The argument's text against the reason, letter case counting: statusReason(200) asks
  // for the reason "200".
  const std::string wanted = js_string_of(read_through(*a[1]));
  const Dynamic want = Dynamic::from_text(wanted);
  const Dynamic reason = Dynamic::from_text(r->reason);
  // The two texts are compared directly; the wrapped values beside them serve the failure text
  // alone.
  return finish(x, wanted == r->reason,
                "expected response to have status reason #{exp} but got #{act}",
                "expected response to not have status reason #{act}", &want, &reason);
}

// The class digit of the code: an integer, or NaN or an infinity as they are.
Dynamic code_class(const Dynamic &code) {
  // A code of 204 gives 2.04 and so 2; 599 gives 5 and 99 gives 0.
  const double q = std::floor(js_number_of(code) / 100);
  // Casting NaN or an infinity to an integer is undefined in C++, so such a quotient stays a
  // floating value. NaN then equals no class.
  return std::isfinite(q) ? Dynamic::from_int(static_cast<std::int64_t>(q))
                          : Dynamic::from_float(q);
}

// The class is a template argument because a table row holds a bare function and has no room for a
// parameter, so each class word gets its own instance.
template <int Class> NativeResult f_status_class(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  const Dynamic got = code_class(SELVOR_TRY(response_code(ctx, x)));
  const Dynamic want = Dynamic::from_int(Class);
  // On a 404, clientError compares 4 with 4 and holds, while success compares 4 with 2 and fails
  // with "to be 2XX but found 4".
  return finish(x, js_strict_equal(got, want),
                "expected response code to be #{exp}XX but found #{act}",
                "expected response code to not be #{exp}XX", &want, &got);
}

// statusCodeClass(n): the expected class as given, compared strictly with the code's.
NativeResult f_status_code_class(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  const Dynamic got = code_class(SELVOR_TRY(response_code(ctx, x)));
  // The argument is not converted: on a 200, statusCodeClass("2") sets the number 2 against a text
  // and fails.
  const Dynamic &want = read_through(*a[1]);
  return finish(x, js_strict_equal(got, want),
                "expected response code to be #{exp}XX but found #{act}",
                "expected response code to not be #{exp}XX", &want, &got);
}

// postmanRequest, postmanResponse and postmanRequestOrResponse.
template <bool Response, bool Request>
NativeResult f_subject_kind(const CallContext &, CallArgs a) {
  // The two template flags say which kinds of object are accepted. A kind that is switched off is
  // not even looked up, and with both on either one is enough.
  const Assertion &x = receiver(a);
  const bool ok = (Response && postman::pm_response_data(x.subject)) ||
                  (Request && postman::pm_request_headers(x.subject));
  const std::string what = Response && Request ? "a postman request or response object"
                           : Response          ? "a postman response object"
                                               : "a postman request object";
  return finish(x, ok, "expecting " + what + " but got #{this}", "not expecting " + what);
}

NativeResult f_error_class(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  const Dynamic got = SELVOR_TRY(response_code(ctx, x));
  // 404 gives 4 and 503 gives 5, which hold; 302 gives 3 and fails. NaN equals neither 4 nor 5.
  const double q = std::floor(js_number_of(got) / 100);
  const bool ok = q == 4 || q == 5;
  // The whole code is shown as found, not its class, so the text reads "but found 302".
  return finish(x, ok, "expected response code to be 4XX or 5XX but found #{act}",
                "expected response code to not be 4XX or 5XX", nullptr, &got);
}

// The reason words compare and show both reasons in capitals (full Unicode case mapping), as
// Postman's sandbox does; then the code, NaN when the response has none.
template <std::int64_t Code, const std::string_view *Reason>
NativeResult f_reason_word(const CallContext &, CallArgs a) {
  // Two checks run in turn, reason first and then code, both with the chain's flags. Under not
  // each must come out as a mismatch: a 404 with another reason passes the first check of
  // not.notFound and fails the second.
  const Assertion &x = receiver(a);
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  // With both sides in capitals, "Not Found" and "NOT FOUND" are the same reason.
  const std::string upper_want = unicode_upper(*Reason);
  const std::string upper_reason = unicode_upper(r->reason);
  const Dynamic want = Dynamic::from_text(upper_want);
  const Dynamic reason = Dynamic::from_text(upper_reason);
  if (auto e = check(x, upper_reason == upper_want,
                     "expected response to have status reason #{exp} but got #{act}",
                     "expected response to not have status reason #{act}", &want, &reason))
    return std::unexpected(std::move(e));
  const Dynamic code_want = Dynamic::from_int(Code);
  const Dynamic code = r->code ? Dynamic::from_int(*r->code) : Dynamic::from_float(NAN);
  // A response without a code counts as a mismatch; the NaN above is there for the failure text.
  return finish(x, r->code && *r->code == Code,
                "expected response to have status code #{exp} but got #{act}",
                "expected response to not have status code #{act}", &code_want, &code);
}

// A repeated name reads as its last value, as the header list's own get does.
std::optional<std::string> header_value(const postman::HeaderRows &rows, std::string_view name) {
  // Names compare without regard to ASCII case, and the loop runs on past a match so that a later
  // row replaces an earlier one: X-Id: 1 followed by x-id: 2 gives "2". A header with an empty
  // value is still found, which is why the result is optional.
  std::optional<std::string> found;
  for (const auto &[k, v] : rows)
    if (iequals_ascii(k, name))
      found = v;
  return found;
}

// One argument asks whether the header is there; a second one also compares its value. Both checks
// carry the chain's flags, so with not a header that is present fails at the first check, whatever
// its value.
NativeResult f_header(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const auto *response = postman::pm_response_data(x.subject);
  const auto *request = postman::pm_request_headers(x.subject);
  Assertion plain = x.copy();
  plain.flags = 0;
  if (auto e = check(plain, response || request,
                     "expecting a postman request or response object but got #{this}", ""))
    return std::unexpected(std::move(e));
  // A subject that gives request headers is read as a request, in the text as in the lookup below.
  const std::string kind = request ? "request" : "response";
  const std::string name = js_string_of(*a[1]);
  // When request is null, response is not: the check above has already sent back a subject that is
  // neither.
  const auto found = header_value(request ? *request : response->headers, name);
  const Dynamic yes = Dynamic::from_bool(true);
  const Dynamic outcome = Dynamic::from_bool(found.has_value());
  if (auto e = check(
          x, found.has_value(), "expected " + kind + " to have header with key '" + name + "'",
          "expected " + kind + " to not have header with key '" + name + "'", &yes, &outcome))
    return std::unexpected(std::move(e));
  // The count includes the chain itself, so three arguments mean a name and a value.
  if (a.size() < 3)
    return give(x.copy());
  // A missing header gets this far only under not, and then reads as undefined.
  const Dynamic got = found ? Dynamic::from_text(*found) : Dynamic();
  const Dynamic &want = read_through(*a[2]);
  return finish(x, js_strict_equal(got, want),
                "expected '" + name + "' " + kind + " header to be #{exp} but got #{act}",
                "expected '" + name + "' " + kind + " header to not be #{act}", &want, &got);
}

std::optional<std::string> json_error(std::string_view body);

bool bruno_run(const CallContext &ctx) {
  return run_handles(ctx).setup->syntax == ScriptSyntax::bruno;
}

// chai's type word is "object" or "array": what Bruno's json words ask of a value.
// A byte string counts as an array; a RegExp, an Error or a class, which are maps here, are
// no JSON object.
bool object_or_array(const Dynamic &value) {
  // Decides by how the value is held. Primitives and functions fall through to the last line and
  // are refused there.
  const Dynamic &v = read_through(value);
  if (v.is(Kind::array) || v.is(Kind::blob))
    return true;
  if (v.is(Kind::map)) {
    const ScriptMap &m = v.as_map();
    // A map with __js_proto is a class, which JavaScript treats as a function.
    if (m.find("__js_proto"))
      return false;
    // A map without a text tag is a plain object. A tagged one passes only when its tag reads
    // "object" or "array" in lower case, so "RegExp" is refused.
    const Dynamic *t = m.find("__js_type");
    if (!t || !string_of(*t))
      return true;
    const std::string word = ascii_lower(string_of(*t)->view());
    return word == "object" || word == "array";
  }
  // The assertion of another expect, handed in as a value, counts as an object.
  if (v.is(Kind::host) && v.as_host().host_type_id() == Assertion::type_id)
    return true;
  // A Postman object must also have the typeof "object", so one that reads as a function is
  // refused.
  return postman::as_pm_object(v) && js_typeof(v) == "object";
}

NativeResult f_json_word(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  // Bruno's chai reads json of any value; Postman's only of a response.
  if (bruno_run(ctx) && !postman::pm_response_data(x.subject))
    return finish(x, object_or_array(x.subject), "expected #{this} to be json",
                  "expected #{this} not to be json");
  // Reached in Postman for any subject, and in Bruno when the subject is a response; then the body
  // text is parsed.
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  const auto error = json_error(postman::response_json_text(r->body.view()));
  // The positive text is built even when the body parses, hence the empty fallback for a missing
  // error.
  return finish(x, !error,
                "expected response body to be a valid json but got error " + error.value_or(""),
                "expected response body not to be a valid json");
}

// jsonBody(): in Bruno whether the value is an object or array, in Postman the json check of
// the response.
NativeResult f_json_body_plain(const CallContext &ctx, CallArgs a) {
  // Unlike the json word, Bruno's jsonBody() judges a response subject as a value too and does not
  // parse its body.
  if (bruno_run(ctx)) {
    const Assertion &x = receiver(a);
    return finish(x, object_or_array(x.subject), "expected body to be a JSON object or array",
                  "expected body not to be a JSON object or array");
  }
  return f_json_word(ctx, a);
}

NativeResult f_with_body(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  // The length alone counts: a body of one space has content.
  return finish(x, !r->body.empty(), "expected response to have content in body",
                "expected response to not have content in body");
}

// The argument decides what is compared: none asks for any content, a RegExp is searched for, a
// plain object is compared with the parsed JSON, and anything else with the body text.
NativeResult f_body(const CallContext &ctx, CallArgs a) {
  const Assertion &x = receiver(a);
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  if (a.size() < 2)
    return finish(x, !r->body.empty(), "expected response to have content in body",
                  "expected response to not have content in body");
  const Dynamic &want = read_through(*a[1]);
  const Dynamic text = Dynamic::from_string(r->body);
  if (chai_is_regexp(want)) {
    // A pattern is searched for in the body text; one that does not compile is never found.
    const scrivel::ScriptMap &m = want.as_map();
    // js_string_match takes the text, the pattern's source and its flags, in that order. Flags
    // that are missing go in as an empty text.
    std::vector<Dynamic> args;
    args.push_back(text.clone());
    args.push_back(Dynamic::from_text(js_string_of(*m.find("source"))));
    args.push_back(Dynamic::from_text(m.find("flags") ? js_string_of(*m.find("flags")) : ""));
    auto found = postman::call_native(ctx, "js_string_match", std::move(args));
    // A failed call, undefined and null all mean that nothing was found.
    const bool ok = found && !read_through(*found).is_unit() && !is_js_null(*found);
    return finish(x, ok, "expected response body text to match #{exp} but got #{act}",
                  "expected response body text #{act} to not match #{exp}", &want, &text);
  }
  // Tagged maps, such as errors and classes, are no JSON to compare and go on to the text
  // comparison, as an array does.
  if (want.is(Kind::map) && !want.as_map().find("__js_type") && !want.as_map().find("__js_proto")) {
    // A body that does not parse becomes undefined, which deeply equals no object, so the
    // assertion fails with its own text and raises no parse error.
    Dynamic parsed =
        parse_json_to_script(postman::response_json_text(r->body.view()), true).value_or(Dynamic());
    return finish(x, chai_deep_equal(parsed, want),
                  "expected response body json to equal #{exp} but got #{act}",
                  "expected response body json to not equal #{exp} but got #{act}", &want, &parsed);
  }
  // Types must agree here: on the body 200, body("200") holds and body(200) fails.
  return finish(x, chai_deep_equal(text, want),
                "expected response body to equal #{exp} but got #{act}",
                "expected response body to not equal #{exp}", &want, &text);
}

NativeResult f_response_time(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  // The copy keeps flags and message, so a comparison later in the chain, such as
  // responseTime.below(200), sees a not written before it.
  Assertion derived = x.copy();
  derived.subject = Dynamic::from_int(r->response_time);
  return give(std::move(derived));
}

NativeResult f_response_size(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const postman::PmResponseData *r = nullptr;
  SELVOR_TRY(require_response(x, r));
  Assertion derived = x.copy();
  // Headers count towards the size: a header_size of 300 and a size of 1200 give 1500.
  derived.subject = Dynamic::from_int(r->header_size + r->size);
  return give(std::move(derived));
}

// responseTime() and responseTime(expected): the time must be a number, then equal the
// expected one; both checks on the derived assertion, so not applies.
NativeResult f_response_time_check(const CallContext &ctx, CallArgs a) {
  auto derived = SELVOR_TRY(f_response_time(ctx, a));
  // x refers into derived, which therefore has to live until the last check is done.
  const Assertion &x = static_cast<const Assertion &>(derived.as_host());
  const std::string_view valid = "expected response to have a valid response time but got #{act}";
  const std::string_view not_valid =
      "expected response to not have a valid response time but got #{act}";
  if (auto e = check(x, is_numeric_value(x.subject), valid, not_valid, nullptr, &x.subject))
    return std::unexpected(std::move(e));
  // Without an expected value the derived assertion is handed on, so the chain continues with the
  // number.
  if (a.size() < 2)
    return derived;
  return finish(x, chai_deep_equal(x.subject, *a[1]), valid, not_valid, nullptr, &x.subject);
}

// newman's texts name the size as the expected value and the argument as the actual one.
NativeResult f_response_size_check(const CallContext &ctx, CallArgs a) {
  auto derived = SELVOR_TRY(f_response_size(ctx, a));
  const Assertion &x = static_cast<const Assertion &>(derived.as_host());
  // The size is known by now, so the outcome is fixed as true: a plain chain passes, and one with
  // not fails here before the argument is read.
  if (auto e = check(x, true, "expected response to have a valid response size but got #{act}",
                     "expected response to not have a valid response size but got #{act}", nullptr,
                     &x.subject))
    return std::unexpected(std::move(e));
  if (a.size() < 2)
    return derived;
  const Dynamic &want = read_through(*a[1]);
  return finish(x, chai_deep_equal(x.subject, want),
                "expected response size to equal #{act} but got #{exp}",
                "expected response size to not equal #{act} but got #{exp}", &want, &x.subject);
}

// These are named objects because f_reason_word takes the reason by address: a template argument
// cannot be a string literal or a string_view, but it can point to an object with static storage.
std::string_view reason_accepted = "Accepted";
std::string_view reason_no_content = "No Content";
std::string_view reason_bad_request = "Bad Request";
// Each spelling serves its own word, both with code 401. A response whose reason is "Unauthorized"
// meets unauthorized and fails unauthorised.
std::string_view reason_unauthorised = "Unauthorised";
std::string_view reason_unauthorized = "Unauthorized";
std::string_view reason_forbidden = "Forbidden";
std::string_view reason_not_found = "Not Found";
std::string_view reason_not_acceptable = "Not Acceptable";
std::string_view reason_rate_limited = "Too Many Requests";

// Gives nothing when the body parses. Otherwise it names the first character that is not white
// space and its place, not the spot where the parser stopped.
std::optional<std::string> json_error(std::string_view body) {
  if (parse_json_to_script(body, true))
    return std::nullopt;
  std::size_t i = 0;
  std::size_t line = 1, col = 1;
  while (i < body.size() &&
         (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r')) {
    // Lines and columns count from 1: for a line feed, two spaces and then "<", the result is
    // "Unexpected token '<' at 2:3".
    if (body[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
    ++i;
  }
  // An empty body reports 1:1; one made of white space reports the place just after it.
  if (i >= body.size())
    return "No data, empty input at " + std::to_string(line) + ":" + std::to_string(col);
  return "Unexpected token '" + std::string(1, body[i]) + "' at " + std::to_string(line) + ":" +
         std::to_string(col);
}

} // namespace

// Words are getters, read without parentheses; methods are called. The two counts given for a
// method leave out the chain itself.
void add_response_words(WordTable &table) {
  auto word = [&](std::string_view w, scrivel::NativeFn f) { table.word(w, f); };
  auto method = [&](std::string_view name, scrivel::NativeFn f, std::uint8_t min_args,
                    std::uint8_t max_args) { table.method(name, f, min_args, max_args); };
  word("postmanRequest", f_subject_kind<false, true>);
  word("postmanResponse", f_subject_kind<true, false>);
  word("postmanRequestOrResponse", f_subject_kind<true, true>);
  method("statusCodeClass", f_status_code_class, 1, 1);
  word("info", f_status_class<1>);
  word("success", f_status_class<2>);
  word("redirection", f_status_class<3>);
  word("clientError", f_status_class<4>);
  word("serverError", f_status_class<5>);
  word("error", f_error_class);
  method("statusCode", f_status_code, 1, 1);
  method("statusReason", f_status_reason, 1, 1);
  word("accepted", f_reason_word<202, &reason_accepted>);
  word("withoutContent", f_reason_word<204, &reason_no_content>);
  word("badRequest", f_reason_word<400, &reason_bad_request>);
  word("unauthorised", f_reason_word<401, &reason_unauthorised>);
  word("unauthorized", f_reason_word<401, &reason_unauthorized>);
  word("forbidden", f_reason_word<403, &reason_forbidden>);
  word("notFound", f_reason_word<404, &reason_not_found>);
  word("notAcceptable", f_reason_word<406, &reason_not_acceptable>);
  word("rateLimited", f_reason_word<429, &reason_rate_limited>);
  // A surplus argument is dropped, as JavaScript drops it: status(400, "Bad") checks 400.
  method("status", f_status, 1, 2);
  method("header", f_header, 1, 2);
  word("withBody", f_with_body);
  word("json", f_json_word);
  // The form without arguments; chai_json_word_functions supplies the forms that take a path or a
  // value.
  method("jsonBody", f_json_body_plain, 0, 0);
  method("body", f_body, 0, 1);
  word("responseTime", f_response_time);
  word("responseSize", f_response_size);
  // The name is registered as a getter and as a method. They do not collide, because a getter's
  // row is stored under the name with "get$" before it.
  method("responseTime", f_response_time_check, 0, 1);
  method("responseSize", f_response_size_check, 0, 1);
}

} // namespace selvor::script::chai_words
