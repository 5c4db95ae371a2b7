#pragma once

#include "domain/records/library_collection.h"
#include "domain/response/response_record.h"
#include "script/script_host.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::send {

struct CollectionSendOptions {
  // The collection environment to use, by name.
  std::optional<std::string> environment;
  std::filesystem::path collection_folder;
  std::shared_ptr<script::RunControl> control;
  std::shared_ptr<script::SharedCookieJar> jar;
  // Nobody is there to confirm files of this computer: they are read only when told so.
  bool allow_local_files = false;
};

struct CollectionSend {
  RequestState sent;
  ResponseRecord response;
  script::ScriptRunResult before;
  script::ScriptRunResult after;
  std::vector<script::CaptureOutcome> captures;
  // "before-request script: ..." when a script failed; nothing was sent then.
  std::optional<std::string> error;
  std::shared_ptr<VariableStore> store;
};

// One request of a collection through the send pipeline, away from any window: its scopes'
// scripts, the exchange with the jar, the captures. Blocks the calling thread.
std::expected<CollectionSend, Error> send_collection_request(const LibraryCollection &collection,
                                                             std::string_view item_id,
                                                             const CollectionSendOptions &options);

} // namespace selvor::send
