// selvor-probe script functions: the host's registrations of one script kind.
#include "probe.h"

#include "script/js/js_null.h"
#include "script/run/engine_builder.h"
#include "script/run/event_loop.h"
#include "script/run/host_tables.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace selvor::script;

// Maps a parameter's type id to the word shown in the listing. Promise and null are host-side
// types with ids of their own, so they need cases beside the built-in ones.
std::string kind_name(scrivel::TypeId t) {
  namespace T = scrivel::type_ids;
  switch (t) {
  case T::any:
    return "any";
  case T::string:
    return "string";
  case T::integer:
    return "int";
  case T::floating:
    return "float";
  case T::boolean:
    return "bool";
  case T::array:
    return "array";
  case T::map:
    return "map";
  case T::fn_ptr:
    return "function";
  case JsPromise::type_id:
    return "promise";
  case JsNull::type_id:
    return "null";
  // Any other id prints as host, so two different host types look the same in the output.
  default:
    return "host";
  }
}

int run_script_functions(probe::Args args) {
  // Bruno scripts have their own bru_ variable functions, found before the host's.
  auto syntax = selvor::ScriptSyntax::scrivel;
  // The syntax option is accepted only in front of --kind. With "--syntax bruno --kind tests",
  // dropping the first two arguments leaves "--kind tests" for the check below; an unknown syntax
  // name leaves all four in place, and that check then prints the usage.
  if (args.size() == 4 && args[0] == "--syntax") {
    if (auto named = selvor::enum_from_text<selvor::ScriptSyntax>(std::string(args[1]))) {
      syntax = *named;
      args = args.subspan(2);
    }
  }
  const bool bruno = syntax == selvor::ScriptSyntax::bruno;
  if (args.size() != 2 || args[0] != "--kind") {
    std::fputs("usage: selvor-probe script functions [--syntax S] --kind "
               "before-request|after-response|tests\n",
               stderr);
    return 2;
  }
  auto kind = selvor::enum_from_text<selvor::ScriptKind>(args[1]);
  if (!kind) {
    std::fputs("usage: selvor-probe script functions [--syntax S] --kind "
               "before-request|after-response|tests\n",
               stderr);
    return 2;
  }
  // After-response and tests scripts map to the same engine kind, so both list the same functions
  // for a given syntax.
  auto engine_kind = *kind == selvor::ScriptKind::before_request ? EngineKind::before_request
                                                                 : EngineKind::after_response;
  std::vector<scrivel::NativeFnDesc> all;
  if (bruno)
    for (const auto &f : bruno_variables_functions())
      all.push_back(f);
  for (const auto &f : host_registrations(engine_kind, true, syntax))
    all.push_back(f);
  // Printing follows the order of collection, with no sorting or removal of repeated names.
  for (const auto &f : all) {
    std::string line(f.name);
    line += '(';
    // The separator goes before each parameter except the first: a string and an integer give
    // "(string, int)", and no parameters give "()".
    for (int i = 0; i < f.param_count; ++i)
      line += (i ? ", " : "") + kind_name(f.params[i]);
    line += ')';
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND(
    "script functions",
    "script functions [--syntax S] --kind K   list the script functions of a script kind",
    run_script_functions);
