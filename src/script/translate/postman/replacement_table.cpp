/*
 * Builds the table that maps Postman script calls to their Bruno counterparts, as pairs of a
 * regular expression and a replacement text. Small helpers compose rows for families of methods,
 * and single rows cover the rest. The rows keep the order in which they are added, which matters
 * to a consumer that applies them from the top, since some patterns are prefixes of others. The
 * table is built once and shared by reference, and some of its outputs are the bru.cookies and
 * bru.runRequest forms that rewrite_native_script_parts turns into native functions.
 */
#include "script/translate/postman/replacement_table.h"

#include <initializer_list>
#include <string_view>

namespace selvor::postman_script {
namespace {

// Escapes dots and nothing else, which is enough for the dotted assertion names passed in:
// to.have.jsonBody becomes to\.have\.jsonBody.
std::string escaped_dots(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '.')
      out += '\\';
    out += c;
  }
  return out;
}

std::vector<ReplacementRule> build() {
  std::vector<ReplacementRule> rows;
  auto row = [&](std::string pattern, std::string replacement) {
    rows.push_back({std::move(pattern), std::move(replacement)});
  };
  // One row per method, each with its own replacement.
  auto each = [&](std::string_view prefix,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> methods,
                  std::string_view suffix = "\\(") {
    for (const auto &[m, r] : methods)
      row(std::string(prefix) + std::string(m) + std::string(suffix), std::string(r));
  };
  // One row per method, the method kept in the replacement.
  auto keep = [&](std::string_view prefix, std::string_view into,
                  std::initializer_list<std::string_view> methods) {
    for (std::string_view m : methods)
      row(std::string(prefix) + std::string(m) + "\\(", std::string(into) + std::string(m) + "(");
  };

  // The parenthesis stands on both sides, so the arguments after it are left as written, and get
  // cannot match the start of a longer method name.
  row(R"(pm\.environment\.get\()", "bru.getEnvVar(");
  row(R"(pm\.environment\.set\()", "bru.setEnvVar(");
  row(R"(pm\.environment\.unset\()", "bru.deleteEnvVar(");
  row(R"(pm\.variables\.get\()", "bru.getVar(");
  row(R"(pm\.variables\.has\()", "bru.hasVar(");
  row(R"(pm\.variables\.set\()", "bru.setVar(");
  row(R"(pm\.variables\.replaceIn\()", "bru.interpolate(");
  row(R"(pm\.(?:globals|environment|collectionVariables)\.replaceIn\()", "bru.interpolate(");
  each(R"(pm\.collectionVariables\.)", {{"get", "bru.getCollectionVar("},
                                        {"set", "bru.setCollectionVar("},
                                        {"has", "bru.hasCollectionVar("},
                                        {"unset", "bru.deleteCollectionVar("},
                                        {"clear", "bru.deleteAllCollectionVars("},
                                        {"toObject", "bru.getAllCollectionVars("}});
  // Stands above the general row, which would also match this call and give setNextRequest(null)
  // instead of stopping the run.
  row(R"(pm\.setNextRequest\(null\))", "bru.runner.stopExecution()");
  row(R"(pm\.setNextRequest\()", "bru.runner.setNextRequest(");
  row(R"(pm\.sendRequest\()", "bru.sendRequest(");
  // These go straight to native functions instead of a bru call.
  each(R"(pm\.vault\.)", {{"get", "vault_get("}, {"set", "vault_set("}, {"unset", "vault_unset("}});
  row(R"(pm\.test\()", "test(");
  // A quoted argument is compared with the status text, any other with the numeric status:
  // status("OK") becomes to.equal("OK") on res.statusText, while status(200) falls to the rows
  // that use res.getStatus(). The capture includes the quotes.
  row(R"(pm\.response\.to\.(?:not\.have|have\.not)\.status\(('[^']*'|"[^"]*")\))",
      "expect(res.statusText).to.not.equal(${1})");
  row(R"(pm\.response\.to\.have\.status\(('[^']*'|"[^"]*")\))",
      "expect(res.statusText).to.equal(${1})");
  row(R"(pm\.response\.to\.have\.status\()", "expect(res.getStatus()).to.equal(");
  row(R"(postman\.response\.to\.have\.status\()", "expect(res.getStatus()).to.equal(");
  row(R"(pm\.response\.to\.have\.status\()", "expect(res.getStatus()).to.equal(");
  // The negation may stand before or after be, and each position has its own group, dot included.
  // So pm.response.to.not.be.ok becomes expect(res.getStatus()).to.not.be.within(200, 299). The
  // closing \b requires the whole word.
  for (const auto &[w, r] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"ok", "within(200, 299)"},
           {"success", "within(200, 299)"},
           {"accepted", "equal(202)"},
           {"info", "within(100, 199)"},
           {"redirection", "within(300, 399)"},
           {"clientError", "within(400, 499)"},
           {"serverError", "within(500, 599)"},
           {"error", "at.least(400)"},
           {"badRequest", "equal(400)"},
           {"unauthorized", "equal(401)"},
           {"forbidden", "equal(403)"},
           {"notFound", "equal(404)"},
           {"rateLimited", "equal(429)"}})
    row(R"(pm\.response\.to\.(not\.)?be\.(not\.)?)" + std::string(w) + R"(\b)",
        "expect(res.getStatus()).to.${1}be.${2}" + std::string(r));
  row(R"(pm\.response\.to\.(?:not\.have|have\.not)\.status\()",
      "expect(res.getStatus()).to.not.equal(");
  row(R"(pm\.response\.to\.(?:not\.have|have\.not)\.header\()",
      "expect(res.getHeaders()).to.not.have.property(");
  row(R"(pm\.response\.to\.(?:not\.have|have\.not)\.body\()",
      "expect(res.getBody()).to.not.equal(");
  // The negation flips in these two rows, because the replacement tests for emptiness: having a
  // body means the text is not empty.
  row(R"(pm\.response\.to\.be\.withBody\b)", "expect(res.text).to.not.be.empty");
  row(R"(pm\.response\.to\.(?:not\.be|be\.not)\.withBody\b)", "expect(res.text).to.be.empty");
  row(R"(pm\.getResponseHeader\()", "res.headerList.get(");
  row(R"(pm\.response\.json\()", "res.getBody(");
  row(R"(pm\.expect\()", "expect(");
  row(R"(pm\.environment\.has\(([^)]+)\))",
      "bru.getEnvVar($1) !== undefined && bru.getEnvVar($1) !== null");
  // A property read turns into a method call here, so the replacement brings its own parentheses.
  row(R"(pm\.response\.code)", "res.getStatus()");
  row(R"(pm\.response\.text\(\))", "JSON.stringify(res.getBody())");
  // Needs its own row, because the pm.expect row wants the parenthesis directly after expect. The
  // same holds for pm.test.skip and pm.test.index below.
  row(R"(pm\.expect\.fail\()", "expect.fail(");
  row(R"(pm\.response\.responseTime)", "res.getResponseTime()");
  each(R"(pm\.globals\.)", {{"set", "bru.setGlobalEnvVar("},
                            {"get", "bru.getGlobalEnvVar("},
                            {"has", "bru.hasGlobalEnvVar("},
                            {"unset", "bru.deleteGlobalEnvVar("},
                            {"toObject", "bru.getAllGlobalEnvVars("},
                            {"clear", "bru.deleteAllGlobalEnvVars("}});
  each(R"(pm\.environment\.)",
       {{"toObject", "bru.getAllEnvVars("}, {"clear", "bru.deleteAllEnvVars("}});
  row(R"(pm\.variables\.toObject\()", "bru.getAllVars(");
  row(R"(pm\.request\.headers\.remove\()", "req.deleteHeader(");
  keep(R"(pm\.request\.headers\.)", "req.headerList.",
       {"get", "has", "one", "all", "count", "indexOf", "find", "filter", "each", "map", "reduce",
        "toObject", "clear", "toString", "toJSON", "populate", "repopulate", "assimilate"});
  // All three insertions become a plain add. The arguments stay as written and the position is no
  // longer part of the call.
  each(R"(pm\.request\.headers\.)", {{"prepend", "req.headerList.add("},
                                     {"insert", "req.headerList.add("},
                                     {"insertAfter", "req.headerList.add("}});
  // The request's list without clear, populate, repopulate and assimilate, which change the
  // headers rather than read them.
  keep(R"(pm\.response\.headers\.)", "res.headerList.",
       {"get", "has", "one", "all", "count", "indexOf", "find", "filter", "each", "map", "reduce",
        "toObject", "toString", "toJSON"});
  // Each chain serves twice, with escaped dots in the pattern and as it stands in the replacement.
  // The subject becomes the response body: pm.response.to.have.jsonBody( gives
  // expect(res.getBody()).to.have.jsonBody(.
  for (std::string_view c :
       {"to.have.jsonSchema", "to.not.have.jsonSchema", "not.to.have.jsonSchema",
        "to.have.not.jsonSchema", "to.have.jsonBody", "to.not.have.jsonBody",
        "not.to.have.jsonBody", "to.have.not.jsonBody"})
    row(R"(pm\.response\.)" + escaped_dots(c) + R"(\()",
        "expect(res.getBody())." + std::string(c) + "(");
  row(R"(pm\.response\.to\.have\.body\()", "expect(res.getBody()).to.equal(");
  row(R"(pm\.response\.to\.have\.header\()", "expect(res.getHeaders()).to.have.property(");
  // Whichever size row matches first, pm.response.size().body ends as res.getSize().body, since
  // this shorter row leaves .body in place.
  row(R"(pm\.response\.size\(\))", "res.getSize()");
  row(R"(pm\.response\.size\(\)\.body)", "res.getSize().body");
  row(R"(pm\.response\.responseSize)", "res.getSize().body");
  row(R"(pm\.response\.size\(\)\.header)", "res.getSize().header");
  row(R"(pm\.response\.size\(\)\.total)", "res.getSize().total");
  row(R"(pm\.environment\.name)", "bru.getEnvName()");
  // Both status and statusText yield the text; the number comes from the pm.response.code row. The
  // \b keeps longer names such as statusCode out.
  row(R"(pm\.response\.status(?:Text)?\b)", "res.statusText");
  // The bare property, below the method rows. Taken first, it would turn pm.response.headers.get(
  // into res.getHeaders().get( instead of a headerList call.
  row(R"(pm\.response\.headers)", "res.getHeaders()");
  // The suffix is an empty argument list, so the whole call is matched and each replacement is
  // complete, parentheses included.
  each(R"(pm\.request\.url\.)",
       {{"getHost", "req.getHost()"},
        {"getPath", "req.getPath()"},
        {"getQueryString", "req.getQueryString()"}},
       R"(\(\))");
  row(R"(pm\.request\.url\.variables)", "req.getPathParams()");
  // Must follow the longer url rows: matching first, it would leave req.getUrl().variables behind.
  row(R"(pm\.request\.url)", "req.getUrl()");
  row(R"(pm\.request\.method)", "req.getMethod()");
  row(R"(pm\.request\.headers)", "req.getHeaders()");
  row(R"(pm\.request\.body)", "req.getBody()");
  row(R"(pm\.info\.requestName)", "req.getName()");
  row(R"(pm\.info\.eventName\b)", "info.postmanEventName");
  row(R"(pm\.info\.(requestId|iterationCount|iteration)\b)", "info.${1}");
  row(R"(pm\.response\.reason\(\))", "res.statusText");
  row(R"(pm\.variables\.unset\()", "bru.deleteVar(");
  row(R"(pm\.variables\.clear\()", "bru.deleteAllVars(");
  row(R"(pm\.test\.skip\()", "test.skip(");
  row(R"(pm\.test\.index\()", "test.index(");
  // The legacy request global: a word of its own, so that myrequest.url is left alone.
  each(R"(\brequest\.)",
       {{"url", "req.getUrl()"},
        {"method", "req.getMethod()"},
        {"headers", "req.getHeaders()"},
        {"body", "req.getBody()"},
        {"name", "req.getName()"}},
       R"(\b)");
  row(R"(pm\.setEnvironmentVariable\()", "bru.setEnvVar(");
  row(R"(pm\.getEnvironmentVariable\()", "bru.getEnvVar(");
  row(R"(pm\.clearEnvironmentVariable\()", "bru.deleteEnvVar(");
  row(R"(pm\.setGlobalVariable\()", "bru.setGlobalEnvVar(");
  row(R"(pm\.getGlobalVariable\()", "bru.getGlobalEnvVar(");
  row(R"(pm\.clearGlobalVariable\()", "bru.deleteGlobalEnvVar(");
  row(R"(postman\.setEnvironmentVariable\()", "bru.setEnvVar(");
  row(R"(postman\.getEnvironmentVariable\()", "bru.getEnvVar(");
  row(R"(postman\.clearEnvironmentVariable\()", "bru.deleteEnvVar(");
  // The plural forms clear everything. The parenthesis in the pattern keeps them apart from the
  // singular rows above, which delete one variable.
  row(R"(pm\.clearEnvironmentVariables\()", "bru.deleteAllEnvVars(");
  row(R"(pm\.clearGlobalVariables\()", "bru.deleteAllGlobalEnvVars(");
  // Handed on in Bruno form; rewrite_native_script_parts then turns it into run_request(.
  row(R"(pm\.execution\.runRequest\()", "bru.runRequest(");
  // The first row takes the call, the second the bare name, for instance when the function is
  // passed as a value.
  row(R"(pm\.execution\.skipRequest\(\))", "bru.runner.skipRequest()");
  row(R"(pm\.execution\.skipRequest)", "bru.runner.skipRequest");
  row(R"(pm\.execution\.setNextRequest\(null\))", "bru.runner.stopExecution()");
  row(R"(pm\.execution\.setNextRequest\()", "bru.runner.setNextRequest(");
  keep(R"(pm\.iterationData\.)", "bru.iterationData.", {"get", "has", "toObject", "toJSON"});
  // The names change because the native jar table tells them apart: clear there means
  // cookie_jar_delete_all, while deleteCookies means cookie_jar_delete_all_at. In the same way set
  // and setCookie lead to different functions.
  each(R"(pm\.cookies\.jar\(\)\.)", {{"get", "bru.cookies.jar().get("},
                                     {"set", "bru.cookies.jar().setCookie("},
                                     {"unset", "bru.cookies.jar().deleteCookie("},
                                     {"clear", "bru.cookies.jar().deleteCookies("},
                                     {"getAll", "bru.cookies.jar().getCookies("}});
  // Covers a jar kept in a variable: const jar = pm.cookies.jar(); becomes the declaration form
  // that the alias pattern in rewrite_native_script_parts looks for.
  row(R"(pm\.cookies\.jar\(\))", "bru.cookies.jar()");
  // Written as a loop instead of with keep because one name differs: remove becomes delete, the
  // others are carried over.
  for (std::string_view m :
       {"get", "has", "toObject", "toString", "clear", "remove", "one", "all", "idx", "count",
        "indexOf", "find", "filter", "each", "map", "reduce", "add", "upsert"})
    row(R"(pm\.cookies\.)" + std::string(m) + R"(\()",
        "bru.cookies." + std::string(m == "remove" ? "delete" : m) + "(");
  each(R"(pm\.cookies\.)", {{"prepend", "bru.cookies.add("},
                            {"insert", "bru.cookies.add("},
                            {"insertAfter", "bru.cookies.add("}});
  return rows;
}

} // namespace

const std::vector<ReplacementRule> &postman_to_bruno_rules() {
  // A local static is built on the first call, and C++ guarantees that concurrent first calls
  // build it once. The reference stays valid until the program ends.
  static const std::vector<ReplacementRule> rows = build();
  return rows;
}

} // namespace selvor::postman_script
