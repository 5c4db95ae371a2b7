#pragma once

#include "features/runner/collection_runner_services.h"
#include "script/script_host.h"

#include <string_view>

namespace selvor {

// What stands in for a subsystem that is not built yet. No collection keeps packages yet: scripts
// get no package library and pm.require stays undefined.
class UnbuiltScriptPackages : public domain::script::ScriptPackageLibrary {
public:
  std::shared_ptr<const domain::script::ScriptPackages> packages_for(std::string_view) override {
    return nullptr;
  }
};

} // namespace selvor
