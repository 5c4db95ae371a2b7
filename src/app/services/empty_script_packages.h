#pragma once

#include "features/runner/collection_runner_services.h"
#include "script/script_host.h"

#include <string_view>

namespace selvor {

// The package library of every run: collection files have no place for packages, so scripts
// get none and pm.require stays undefined, as it does for a run with no library configured.
class EmptyScriptPackages : public script::ScriptPackageLibrary {
public:
  std::shared_ptr<const script::ScriptPackages> packages_for(std::string_view) override {
    return nullptr;
  }
};

} // namespace selvor
