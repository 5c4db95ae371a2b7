/*
 * Builds ready-made requests: plain GETs, library entries around them, and a starter collection of
 * six entries. A RequestState is passed by value and moved from step to step, so each entry owns
 * its own copy. The collection's requests reach the service through {{baseUrl}} and one of them
 * also through {{tip}}, so the variable names set at the top must match the placeholders and
 * scripts below.
 */
#include "domain/codegen/sample_requests.h"

#include "domain/uuid/uuid.h"

#include <utility>

namespace selvor {
namespace {

// The braces fill RuntimeScript by position, so its members have to keep the order kind, code,
// syntax.
RuntimeScript scrivel_script(ScriptKind kind, std::string code) {
  return RuntimeScript{kind, std::move(code), ScriptSyntax::scrivel};
}

EnvVar collection_variable(std::string key, std::string value) {
  EnvVar v;
  v.key = std::move(key);
  v.value = std::move(value);
  return v;
}

} // namespace

// The entry keeps no derived texts (fingerprints, path label, curl text, search text): each
// reader derives what it needs from the request, so no copy can go stale after an edit.
RequestItem library_request_entry(std::string id, std::string name, RequestState request,
                                  std::uint64_t time_ms) {
  RequestItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  // The request is moved in whole, with whatever scripts and assertions it already holds;
  // sample_request_entry relies on this and sets them before calling.
  item.request = std::move(request);
  item.saved_at_ms = time_ms;
  return item;
}

RequestState sample_tab_request() {
  RequestState r = default_request_state();
  r.method = "GET";
  r.url = "https://api.example.com/v1/users/me";
  r.headers.push_back({"Authorization", "Bearer YOUR-API-KEY", "", true});
  r.headers.push_back({"Accept", "application/json", "", true});
  return r;
}

RequestState sample_get_request(std::string_view url) {
  // Starts from the default state and appends, so header rows the default may hold stay in front
  // of this one.
  RequestState r = default_request_state();
  r.method = "GET";
  r.url = std::string(url);
  r.headers.push_back({"Accept", "application/json", "", true});
  return r;
}

RequestItem sample_request_entry(std::string name, RequestState request,
                                 std::vector<RuntimeScript> scripts,
                                 std::vector<RuntimeAssertion> assertions) {
  // Replaces the request's scripts and assertions instead of adding to them; an empty list clears
  // what was there. The entry gets a new id on each call and 0 as its saved time.
  request.runtime.scripts = std::move(scripts);
  request.runtime.assertions = std::move(assertions);
  return library_request_entry(uuid_v4(), std::move(name), std::move(request), 0);
}

// The expected value is text even for a number, such as "200" for a status.
RuntimeAssertion sample_assertion(std::string expression, std::string value,
                                  std::string description) {
  return RuntimeAssertion{std::move(expression), "eq", std::move(value), std::move(description),
                          false};
}

LibraryCollection build_playground_collection(std::string_view base_url) {
  using enum ScriptKind;
  LibraryCollection c;
  c.id = uuid_v4();
  c.name = std::string(playground_name);
  // The base address is stored once as a variable, so editing baseUrl redirects all six requests.
  // "tip" is the number the first "Next tip" request asks for.
  c.variables = {collection_variable("baseUrl", std::string(base_url)),
                 collection_variable("tip", "1")};

  // Entries land in the collection in the order of these calls.
  auto add = [&](std::string name, RequestState request, std::vector<RuntimeScript> scripts,
                 std::vector<RuntimeAssertion> assertions) {
    c.items.emplace_back(sample_request_entry(std::move(name), std::move(request),
                                              std::move(scripts), std::move(assertions)));
  };
  // Adjacent literals join into one script text. The \n that ends each "//" line is needed:
  // without it the statement after would become part of the comment.
  add("Thirukkural", sample_get_request("{{baseUrl}}/playground/kural"),
      {scrivel_script(after_response, "// After-response scripts run once the answer arrives.\n"
                                      "// `log` output shows up in the Console.\n"
                                      "log(res.body.translation);"),
       scrivel_script(tests, "// Tests run after the response arrives. Open the Tests tab\n"
                             "// in the response panel to see how these did.\n"
                             "test(\"the playground is up\", res.status == 200);\n"
                             "test(\"it starts at the first kural\", res.body.number == 1);")},
      {});
  add("About Selvor", sample_get_request("{{baseUrl}}/playground/about"), {},
      {sample_assertion("res.body.name", "Selvor", "it knows its name")});
  add("Docs", sample_get_request("{{baseUrl}}/playground/docs"), {},
      {sample_assertion("res.status", "200", "")});

  // The ":n" in the path takes the value of the path parameter with the key "n", and that value is
  // itself the variable {{tip}}.
  RequestState tip = sample_get_request("{{baseUrl}}/playground/tips/:n");
  tip.path_params.push_back({"n", "{{tip}}", "", true});
  // The script closes a loop: the first send asks for tips/1, and if the answer has 2 as its
  // "next", tip becomes 2 and the second send asks for tips/2. Renaming the variable means
  // changing it in the list above, in the path parameter and in this script.
  add("Next tip", std::move(tip),
      {scrivel_script(after_response,
                      "// Send again for the next tip: this remembers which one is\n"
                      "// next. Look for `tip` under the collection's variables.\n"
                      "set_collection_var(\"tip\", res.body.next);\n"
                      "log(\"Tip \" + res.body.n + \" of \" + res.body.of + \": \" + "
                      "res.body.tip);"),
       scrivel_script(tests, "test(\"a tip arrived\", res.status == 200);")},
      {});
  add("Features", sample_get_request("{{baseUrl}}/playground/features"),
      {scrivel_script(tests, "test(\"lists some features\", res.body.count > 0);")}, {});

  RequestState hoot = sample_get_request("{{baseUrl}}/playground/hoot");
  // Assigns the list instead of appending, because sample_get_request already put in an Accept row
  // for JSON; a push_back would leave two Accept rows.
  hoot.headers = {{"Accept", "text/plain", "", true}};
  // Unlike the header and path rows here, this row has false in its last field.
  hoot.params.push_back({"times", "9", "", false});
  add("Hoot", std::move(hoot), {}, {sample_assertion("res.status", "200", "toot")});
  return c;
}

} // namespace selvor
