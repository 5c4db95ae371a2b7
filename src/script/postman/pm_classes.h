#pragma once

#include "domain/records/request.h"
#include "domain/records/stored_response.h"
#include "script/postman/pm_object.h"
#include "script/postman/pm_sdk.h"
#include "script/run/request_sender.h"
#include "script/run/run_setup.h"
#include "script/run/script_packages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::script::postman {

using HeaderRows = std::vector<std::pair<std::string, std::string>>;

// What the response words of chai read from pm.response.
struct PmResponseData {
  std::optional<std::int64_t> code;
  std::string reason;
  HeaderRows headers;
  // The run's text of the body, shared with `res.text`.
  scrivel::ImmutableString body;
  std::int64_t response_time = 0;
  std::int64_t size = 0;
  std::int64_t header_size = 0;
};

// What pm.response.json() keeps of one exchange's body, shared by the Response objects of
// every script of its chain, which run one after another. Each call gives objects of its own,
// as node does, from one kept parse that no script holds (a copy costs less than a parse: the
// texts are shared). Where one script alone may read it, the first call gets the parse itself
// (a body read once is one tree, not two) and a second call parses again to keep.
struct PmJsonBody {
  // More than one script of the chain may call json(): the first call keeps its parse.
  bool keep_first = false;
  Dynamic kept;
  bool handed = false;
  bool ready = false;
  bool failed = false;
};

// The body as its JSON is read: without the byte-order marks before it, however many.
std::string_view response_json_text(std::string_view body);

// The response object's data when the value is pm.response, else none.
const PmResponseData *pm_response_data(const Dynamic &v);
// How a response object is shown: a map of class PostmanResponse with newman's members;
// none for another value.
std::optional<Dynamic> pm_response_display_form(const Dynamic &v);
// The request object's headers when the value is pm.request, else none.
const HeaderRows *pm_request_headers(const Dynamic &v);

// What the send takes from pm.request after a before-request run: a changed URL (its query
// then in the text), method, header rows and raw body.
void record_pm_request_changes(const Dynamic &pm, PendingRequestChanges &pending);
// The url, method, header and body of a Request object, or none for another value.
std::optional<Dynamic> pm_request_spec(const Dynamic &v);
// A Response object over the plain res map of an exchange.
Dynamic pm_response_value(const Dynamic &res);

// new Request(spec): from a URL text, another Request or a map of url, method, header, body
// and auth.
PmHandle new_pm_request_from_spec(const CallContext &ctx, const Dynamic &spec);
// new Response(options): no body unless the options give one, the cookies they list and the
// raw bytes of their stream, which text() and json() then read.
PmHandle new_pm_response_from_options(const Dynamic &res, bool has_body, const Dynamic &cookies,
                                      std::optional<std::string> stream);

// The request and response a run's `pm` shows, taken from the plain req and res maps.
struct PmRunInput {
  // The plain req map, which the root keeps until pm.request is first read; none: empty.
  Dynamic req = Dynamic();
  // Instead of req: the request pm.request is made from at its first read. It does not change
  // while the run goes on.
  const RequestState *req_state = nullptr;
  const Dynamic *res = nullptr;
  // The exchange pm.response reads instead of a res map, when the run has one.
  const ExchangeResponse *exchange = nullptr;
  const Dynamic *info = nullptr;
  // Instead of info: the run's info, read when pm.info is first read.
  const ScriptRunInfo *run_info = nullptr;
  bool before_request = true;
  // The packages pm.require loads; none when the run has no package library.
  std::shared_ptr<const ScriptPackages> packages = nullptr;
  // The exchange's pm.response.json() state; none: the run's own.
  std::shared_ptr<PmJsonBody> json_body = nullptr;
  // Collection, folders and request on the way, and the name of the one whose script runs.
  std::vector<std::string> location = {};
  std::optional<std::string> location_current = std::nullopt;
  // pm.environment.name; none without an active environment.
  std::optional<std::string> environment_name = std::nullopt;
  // The request record req was made from: pm.request.body follows its body mode.
  const RequestState *state = nullptr;
};

// What every variable scope answers from its listings: the id, `values`, toJSON,
// syncVariablesTo, syncVariablesFrom (through the scope's own set) and the discontinued
// variables(). `listing` gives the visible variables, `stored` the ones the JSON form lists.
struct ScopeListings {
  const LazyUuid *id;
  std::function<NativeResult()> listing;
  std::function<NativeResult()> stored;
};
std::optional<NativeResult> scope_property(const ScopeListings &s, std::string_view name);
std::optional<NativeResult> scope_listing_method(const CallContext &ctx, const PmHandle &self,
                                                 std::string_view name, std::vector<Dynamic> &a,
                                                 const ScopeListings &s);
// The value set(name, value, type) stores: the value as its type argument names it.
Dynamic scope_set_value(const std::vector<Dynamic> &args);
// The method names above, for the bound methods a scope hands out.
inline constexpr std::string_view scope_listing_names[] = {"toJSON", "syncVariablesTo",
                                                           "syncVariablesFrom", "variables"};

// The root object `pm` of one script run.
Dynamic build_pm_root(PmRunInput input);

// pm.cookies of a root object made by build_pm_root.
Dynamic pm_root_cookies(const Dynamic &root);
// What pm.response.details() gives; undefined without a response.
Dynamic pm_root_response_details(const Dynamic &root);
// Whether a script gets the legacy sandbox globals: all but those that begin with the
// "use sandbox2" directive.
bool legacy_sandbox_in_force(std::string_view code);
// The legacy `tests` object: tests["name"] = value keeps the last value of each name.
PmHandle new_legacy_tests();
// One row per entry of the legacy tests object, in the order the names were first set.
std::vector<TestResult> legacy_test_rows(const PmHandle &tests);

// pm_test, pm_test_skip, pm_test_index and the other run functions of Postman scripts.
std::span<const scrivel::NativeFnDesc> pm_runtime_functions();

} // namespace selvor::script::postman
