#pragma once

#include "script/postman/pm_object.h"
#include "script/run/script_packages.h"

#include <string>
#include <utility>
#include <vector>

// pm.require: packages of the run's library, translated and run once each in a scope of
// their own, give the script their exports.
namespace selvor::script::postman {

// The packages one run required, in order of first use, with their module objects.
struct PackageLoads {
  std::vector<std::pair<std::string, PmHandle>> modules;
};

// The package's exports, or the error the script sees.
NativeResult require_package(const CallContext &ctx, const PmHandle &pm,
                             const ScriptPackages &packages, PackageLoads &loads,
                             const Dynamic &name);

} // namespace selvor::script::postman
