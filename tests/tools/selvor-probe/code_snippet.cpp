// selvor-probe code snippet: a request's JSON form as the code panel writes it.
#include "probe.h"

#include "domain/codegen/code_snippets.h"
#include "domain/json/json.h"
#include "domain/records/request_json.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace selvor;

constexpr const char *usage =
    "usage: selvor-probe code snippet REQUEST.json --lang curl|python|javascript|java|go\n";

// The names accepted on the command line. The chosen one goes on unchanged to the code generator,
// so each must be a name it knows.
constexpr std::array<std::string_view, 5> languages{"curl", "python", "javascript", "java", "go"};

int run_code_snippet(probe::Args args) {
  // The count is tested first, as the other tests index the arguments. The order is fixed: file,
  // --lang, language.
  if (args.size() != 3 || args[1] != "--lang" ||
      std::find(languages.begin(), languages.end(), args[2]) == languages.end()) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::ifstream in{std::string(args[0]), std::ios::binary};
  if (!in) {
    std::fprintf(stderr, "Couldn't read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  JsonReader reader(source);
  // `finish` must succeed as well; its error replaces the request and is reported in the same way.
  auto request = read_request_state(reader);
  if (request)
    if (auto end = reader.finish(); !end)
      request = std::unexpected(end.error());
  if (!request) {
    std::fprintf(stderr, "%s\n", request.error().text().c_str());
    return 1;
  }
  const std::string code = request_code_text(*request, args[2]);
  // Written by length, so a zero byte in the code wouldn't cut it short. The newline after it is
  // added here and isn't part of the generated text.
  std::fwrite(code.data(), 1, code.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("code snippet",
                     "code snippet REQUEST.json --lang curl|python|javascript|java|go   print "
                     "the code panel's text of the request",
                     run_code_snippet);
