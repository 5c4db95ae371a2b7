/*
 * Lists the functions of the standard Scrivel module, one signature per line, and takes no
 * arguments.
 */
#include "probe.h"

#include "scrivel/api/engine.h"
#include "scrivel/types/type_id_name.h"

#include <cstdio>
#include <string>

namespace {

// The standard package's functions in registration order: name, parameter types, result.
int run_scrivel_functions(probe::Args args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: selvor-probe scrivel functions\n");
    return 2;
  }
  const scrivel::ScriptModule &m = *scrivel::standard_module();
  // The order comes from the list of hashes, and each hash then looks up its function; walking the
  // function table itself need not give that order.
  for (std::uint64_t hash : m.registration_order()) {
    const scrivel::RegisteredFn &f = m.functions().at(hash);
    std::string line = f.name + "(";
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      if (i)
        line += ", ";
      line += scrivel::type_id_name(f.params[i]);
    }
    // Parameters A and B with result C print as "name(A, B) -> C".
    line += ") -> ";
    line += scrivel::type_id_name(f.ret);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("scrivel functions",
                     "scrivel functions   list the built-in functions in registration order",
                     run_scrivel_functions);
