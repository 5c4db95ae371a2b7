#pragma once

#include "domain/import/import_file.h"
#include "features/import/import_state.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace selvor {

struct SelvorApp;

// The finish task's pause, so that the overlay can show its last stage.
inline constexpr std::chrono::milliseconds import_finish_pause{16};

// The overlay's label of a stage.
std::string_view import_stage_label(std::uint8_t stage);

// Starts the single import of `path` (our collection folder or its opencollection.yml, a
// Bruno collection, another client's data store, else a file): the flow, then the reading in
// the background. Refused while an import runs. Without a window the same steps run on the
// calling thread.
void begin_import(SelvorApp &app, const std::shared_ptr<ImportState> &state,
                  const std::filesystem::path &path);
// The begin-import task's outcome for the flow with `token`: dropped when that flow is no
// longer the current one; a result goes on to the finish task.
void complete_import(SelvorApp &app, const std::shared_ptr<ImportState> &state, std::uint64_t token,
                     importing::ImportAnswer outcome);
// Ends the running import at once; its tasks notice the flag and insert nothing.
void cancel_import(SelvorApp &app);

} // namespace selvor
