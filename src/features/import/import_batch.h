#pragma once

#include "domain/import/import_file.h"
#include "domain/records/library_collection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;
struct ImportState;

// The other clients whose found items import in one batch, by source number.
enum class BatchSource : std::uint8_t { postman = 0, bruno = 1, yaak = 2, insomnia = 3 };

// What a batch job made of one selected item: its name and its result or message. The job
// prepares the result (`prepare_import_result`) before handing it back.
struct BatchEntry {
  std::string name;
  importing::ImportAnswer outcome;
};

// What linking a step's folders of our own format did, said before the imports' part.
struct BatchLinks {
  std::string summary;
  // At least one folder was opened.
  bool opened = false;
};

// The main-thread half of a batch import: every result inserted, one merged report (skipped
// lines first, each line under its item's name) and one status line. Postman history requests
// go to the front of the request history, replacing the entries of the same request, newest
// first; history alone leaves the report as it was. The caller redraws.
void complete_batch_import(SelvorApp &app, ImportState &state, BatchSource source,
                           std::vector<BatchEntry> entries, std::vector<RequestItem> history = {},
                           std::optional<BatchLinks> links = std::nullopt);

} // namespace selvor
