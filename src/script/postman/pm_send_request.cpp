/*
 * Sends the HTTP request a script describes and hands the result to a script callback or to a
 * settled promise. The description becomes a spec map, then a request, then gets its auth, and
 * only then reaches the run's sender, so a failure before the exchange leaves as a text with its
 * own prefix. The callback path relies on that prefix to tell a refused request from a failed
 * exchange. The exchange is finished before the entry function returns; what waits for a later
 * turn is the callback.
 */
#include "script/postman/pm_send_request.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_classes.h"
#include "script/run/event_loop.h"
#include "script/run/request_sender.h"
#include "script/run/run_handles.h"
#include "script/run/script_objects.h"
#include "script/run/script_request.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <variant>

namespace selvor::script::postman {

namespace {

using scrivel::Kind;
using scrivel::ScriptMap;

// Postman gives a kind's settings as [{key, value}] rows or as a plain map.
std::string setting(const Dynamic &settings, std::string_view name) {
  const Dynamic &v = read_through(settings);
  if (v.is(Kind::array)) {
    for (const auto &el : v.as_array())
      if (const ScriptMap *row = map_of(el))
        if (const Dynamic *key = row->find("key"); key && js_string_of(*key) == name) {
          // The first row with the key wins, even without a value: [{key: "token"}] gives an empty
          // text and no later row is looked at.
          const Dynamic *value = row->find("value");
          return value ? script_value_to_text(*value) : std::string();
        }
    return {};
  }
  if (const ScriptMap *m = map_of(v))
    if (const Dynamic *value = m->find(name))
      return script_value_to_text(*value);
  // A missing setting looks the same to the caller as an empty one.
  return {};
}

using Outcome = PmOutcome;

// Failures travel as text inside the outcome, so that the caller can still choose between callback
// and promise.
Outcome send(const CallContext &ctx, const Dynamic &what) {
  if (!js_truthy_value(what))
    return std::string("Error: sendrequest: nothing to request");
  ScriptMap spec;
  if (auto from_request = pm_request_spec(what)) {
    spec = map_of(*from_request)->clone();
  } else if (const ScriptMap *m = map_of(what)) {
    // The map is cloned because its url may be replaced below, and the script's own object must
    // not change with it.
    spec = m->clone();
  } else {
    // Anything else is taken as the URL itself: "h/a" becomes {url: "h/a"}.
    spec.set("url", Dynamic::from_text(js_string_of(what)));
  }
  // A Url object stands for its text.
  if (const Dynamic *url = spec.find("url"); url && as_pm_object(*url))
    spec.set("url", Dynamic::from_text(js_string_of(*url)));
  auto request = request_from_script_spec(spec);
  if (!request)
    return "Error: sendrequest: " + request.error().message;
  // The request's own auth is applied, as newman does: scripts that fetch a token this way
  // rely on it.
  if (const Dynamic *auth = spec.find("auth"); auth && js_truthy_value(*auth)) {
    // A falsy auth, such as null, skips this step. A type that auth_from_pm_spec does not support
    // stops the request before anything is sent.
    auto state = auth_from_pm_spec(*auth);
    if (!state)
      return "Error: sendrequest: " + state.error().message;
    request->auth = std::move(*state);
  }
  // Looked up after the request is built, so a malformed description reports its own error even in
  // a run that cannot send.
  auto &sender = run_handles(ctx).sender;
  if (!sender)
    return std::string("Error: sendrequest: sending is not available here");
  auto response = sender->send(*request);
  // Built without the "sendrequest: " part, the mark by which pm_send_request recognises a
  // refusal.
  if (!response)
    return "Error: " + response.error().message;
  return pm_response_value(build_res_object(*response));
}

} // namespace

// The type names the member that holds its settings: in {type: "bearer", bearer: [{key: "token",
// value: "t"}]} the rows are read from "bearer". A missing member is no error here; its settings
// are read as empty texts.
std::expected<AuthState, Error> auth_from_pm_spec(const Dynamic &auth) {
  const ScriptMap *m = map_of(auth);
  const Dynamic *type_value = m ? m->find("type") : nullptr;
  const std::string type = type_value ? js_string_of(*type_value) : std::string();
  // s may refer to this value, so it has to live as long as s does.
  const Dynamic none;
  const Dynamic *found = m && !type.empty() ? m->find(type) : nullptr;
  const Dynamic &s = found ? *found : none;
  AuthState a;
  if (type == "noauth")
    return a;
  if (type == "basic" || type == "digest" || type == "ntlm") {
    a.kind = type == "basic"    ? AuthKind::basic
             : type == "digest" ? AuthKind::digest
                                : AuthKind::ntlm;
    a.username = setting(s, "username");
    a.password = setting(s, "password");
    a.ntlm_domain = setting(s, "domain");
    return a;
  }
  if (type == "bearer") {
    a.kind = AuthKind::bearer;
    a.token = setting(s, "token");
    return a;
  }
  if (type == "apikey") {
    a.kind = AuthKind::api_key;
    a.api_key_name = setting(s, "key");
    a.api_key_value = setting(s, "value");
    // Just the exact text "query" puts the key in the query string; any other text, or no setting,
    // makes it a header.
    a.api_key_location =
        setting(s, "in") == "query" ? ApiKeyLocation::query : ApiKeyLocation::header;
    return a;
  }
  if (type == "oauth2") {
    // A token already held; fetching one belongs to the request's own auth settings.
    std::string token = setting(s, "accessToken");
    // A held token goes out as an API key, either as the query parameter access_token or as an
    // Authorization header.
    if (setting(s, "addTokenTo") == "queryParams") {
      a.kind = AuthKind::api_key;
      a.api_key_name = "access_token";
      a.api_key_value = std::move(token);
      a.api_key_location = ApiKeyLocation::query;
      return a;
    }
    a.kind = AuthKind::api_key;
    std::string prefix = setting(s, "headerPrefix");
    a.api_key_name = "Authorization";
    // With no prefix, the token "abc" becomes "Bearer abc"; with the prefix "Token" it becomes
    // "Token abc".
    a.api_key_value = (prefix.empty() ? std::string("Bearer") : prefix) + " " + token;
    return a;
  }
  if (type == "awsv4") {
    a.kind = AuthKind::aws_sig_v4;
    a.aws_access_key = setting(s, "accessKey");
    a.aws_secret_key = setting(s, "secretKey");
    a.aws_session_token = setting(s, "sessionToken");
    a.aws_region = setting(s, "region");
    a.aws_service = setting(s, "service");
    return a;
  }
  // An auth without a type ends here too, with nothing between the quotes.
  return std::unexpected("auth type \"" + type + "\" is not supported");
}

NativeResult deliver_pm_outcome(const CallContext &ctx, const Dynamic &callback_value,
                                PmOutcome outcome, Dynamic with_callback) {
  auto &loop = *run_handles(ctx).loop;
  const Dynamic &callback = read_through(callback_value);
  if (callback.is(Kind::fn_ptr)) {
    std::vector<Dynamic> call_args;
    if (auto *failure = std::get_if<std::string>(&outcome)) {
      call_args.push_back(Dynamic::from_text(*failure));
    } else {
      call_args.push_back(js_null());
      call_args.push_back(std::move(std::get<Dynamic>(outcome)));
    }
    // The function is cloned into the timer because the call happens after this frame has
    // returned.
    loop.add_timer(callback.as_fn_ptr().clone(), std::move(call_args), std::chrono::milliseconds(0),
                   {});
    return with_callback;
  }
  if (!callback.is_unit())
    return Dynamic();
  // The outcome is already known, so the promise is registered and settled in one go; the flag
  // false marks a failure, true a value.
  std::uint64_t id = loop.add_pending_promise();
  if (auto *failure = std::get_if<std::string>(&outcome))
    loop.settle_promise(id, {false, Dynamic::from_text(*failure)});
  else
    loop.settle_promise(id, {true, std::move(std::get<Dynamic>(outcome))});
  return promise_value(id);
}

// A failure that meets a function callback is handled here, because its arguments differ from
// those deliver_pm_outcome passes. Successes and promises go through that function.
NativeResult pm_send_request(const CallContext &ctx, const PmHandle &self,
                             std::vector<Dynamic> &a) {
  const Dynamic none;
  const Dynamic &callback = read_through(a.size() > 1 ? a[1] : none);
  PmOutcome outcome = send(ctx, a.empty() ? none : a[0]);
  // newman's callback gets an Error of a request its sandbox refuses, and an empty response
  // beside the error of an exchange that failed, which scripts that test `if (res)` read.
  if (auto *failure = std::get_if<std::string>(&outcome); failure && callback.is(Kind::fn_ptr)) {
    // Must match the prefix that send() writes, or a refused request would be reported like a
    // failed exchange.
    constexpr std::string_view refused = "Error: sendrequest: ";
    std::vector<Dynamic> call_args;
    if (failure->starts_with(refused)) {
      // The name is given separately, so "Error: sendrequest: nothing to request" becomes an Error
      // with the message "sendrequest: nothing to request". sizeof counts the closing null
      // character, hence the minus one.
      call_args.push_back(
          js_new_error("Error", std::string_view(*failure).substr(sizeof("Error: ") - 1)));
    } else {
      call_args.push_back(Dynamic::from_text(*failure));
      call_args.push_back(pm_value(new_pm_response_from_options(Dynamic::from_map(ScriptMap()),
                                                                false, Dynamic(), std::nullopt)));
    }
    run_handles(ctx).loop->add_timer(callback.as_fn_ptr().clone(), std::move(call_args),
                                     std::chrono::milliseconds(0), {});
    return pm_value(self);
  }
  // Anything but a function takes the promise road, as a missing callback does.
  return deliver_pm_outcome(ctx, callback.is(Kind::fn_ptr) ? callback : none, std::move(outcome),
                            pm_value(self));
}

} // namespace selvor::script::postman
