#pragma once

#include "domain/records/request.h"
#include "script/postman/pm_object.h"
#include "script/run/run_setup.h"
#include "scrivel/func/native_fn.h"

#include <span>

#include <string>
#include <utility>
#include <vector>

namespace selvor::script::postman {

// The legacy sandbox's object globals of a Postman run: `postman` (whose methods write
// through to pm's scopes) and the snapshots `environment`, `globals` and `data`. Each use
// writes the one-time deprecation line.
// `cheerio` (a legacy global, warned about) or what require("cheerio") gives.
Dynamic legacy_cheerio(bool legacy);
// The snapshots' entries as the globals are made: the environment and global tiers, the data
// row, and the map legacy_request_map made.
struct LegacySnapshotMaps {
  scrivel::ScriptMap environment, globals, data, request;
};
// `cookies` is pm.cookies (responseCookies, live, only with a response).
std::vector<std::pair<std::string, Dynamic>> legacy_object_globals(const Dynamic &pm_root,
                                                                   bool has_response,
                                                                   LegacySnapshotMaps maps,
                                                                   const Dynamic &cookies);
// A legacy global read as a map that warns once, as newman does, when a script first reads it
// (`responseCode`).
Dynamic legacy_noted_map(std::string name, scrivel::ScriptMap entries);
// The legacy `request`: id, name, description, headers, method, url and the body's data.
scrivel::ScriptMap legacy_request_map(const RequestState &request, const ScriptRunInfo &info,
                                      const Dynamic &url);

// The old sandbox's number, text, date, array and function methods (isEven, ordinalize,
// format, daysAfter, camelize, any, average, once and the rest).
std::span<const scrivel::NativeFnDesc> legacy_helper_functions();
// 1234567.5 as "1,234,567.5".
std::string format_number_grouped(double x);
// "helloWorld" and "Foo Bar" as "hello_world" and "foo_bar".
std::string delimit_words(std::string_view text);
// "hello_world-foo bar" as "helloWorldFooBar", its first letter upper-cased when asked.
std::string camelize_words(std::string_view text, bool capitalize_first);

} // namespace selvor::script::postman
