#pragma once

#include "app/services/onboarding_services.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// One job per selected index (ascending) below the number of scanned workspaces; the key at
// the same position, trimmed, or none when it is missing or blank.
std::vector<YaakImportJob> yaak_import_jobs(std::span<const std::size_t> selected,
                                            std::span<const YaakWorkspaceEntry> scanned,
                                            std::span<const std::string> keys);

// The jobs of the import page's choice and the keys typed in the key prompt.
std::vector<YaakImportJob> yaak_import_jobs_for(const SelvorApp &app);

} // namespace selvor::rows
