#pragma once

#include "app/services/onboarding_services.h"
#include "shell/progress_flow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

namespace selvor {

// The single import that runs is the import overlay's flow (`shell.overlays.import_flow`):
// its title is the import's name, `run` its token and `cancelled` the flag its tasks share.
using ImportFlow = shell::ProgressFlow;

// Stages of a single import, as its overlay shows them.
enum class ImportStage : std::uint8_t {
  reading = 0,
  file = 1,
  open_api = 2,
  opencollection_folder = 3,
  bruno_folder = 4,
  finishing = 5,
};

// What the imports of this run leave behind; the import service keeps it for the window.
struct ImportState {
  // The report of the last import, for the report dialog; none before the first.
  std::optional<ImportReport> report;
  // Sources imported from in this run: 0 Postman, 1 Bruno, 2 Yaak, 3 Insomnia.
  std::set<std::uint8_t> imported_sources;
  // The token of the last flow begun; never reset while the application runs.
  std::uint64_t last_flow_token = 0;
  // Told of every stage the running flow enters, first stage included; the probe and tests
  // follow a flow through it.
  std::function<void(const ImportFlow &)> stage_entered;
};

} // namespace selvor
