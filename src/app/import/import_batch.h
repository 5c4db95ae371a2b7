#pragma once

#include "domain/import/importers.h"
#include "domain/records/library_collection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;
struct ImportState;

// The other clients whose found items import in one batch, by source number.
enum class BatchSource : std::uint8_t { postman = 0, bruno = 1, yaak = 2, insomnia = 3 };

// What a batch job made of one selected item: its name and its result or message. The job
// converts the result's scripts (`convert_import_scripts`) before handing it back.
struct BatchEntry {
  std::string name;
  import::ImportAnswer outcome;
};

// The main-thread half of a batch import: every result inserted, one merged report (skipped
// lines first) and one status line; Postman history requests go to the front of the project
// requests, newest first. The caller redraws.
void complete_batch_import(SelvorApp &app, ImportState &state, BatchSource source,
                           std::vector<BatchEntry> entries, std::vector<RequestItem> history = {});

} // namespace selvor
