#pragma once

#include "domain/records/library_collection.h"
#include "domain/response/response_record.h"
#include "domain/script/assertions.h"
#include "domain/script/script_chain.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::app {

struct ScriptedSendOptions {
  // The collection environment to use, by name.
  std::optional<std::string> environment;
  std::filesystem::path collection_folder;
  std::shared_ptr<domain::script::RunControl> control;
  std::shared_ptr<domain::script::SharedCookieJar> jar;
};

struct ScriptedSend {
  RequestState sent;
  ResponseRecord response;
  domain::script::ScriptRunResult before;
  domain::script::ScriptRunResult after;
  std::vector<domain::script::CaptureOutcome> captures;
  // "before-request script: ..." when a script failed; nothing was sent then.
  std::optional<std::string> error;
  std::shared_ptr<VariableStore> store;
};

// One request of a collection with its scripts around its exchange: the before-request
// chain, the exchange, the captures, the after-response chain. Until the send action runs
// the chains itself, this is where they meet the transport.
std::expected<ScriptedSend, std::string> send_with_scripts(const LibraryCollection &collection,
                                                           std::string_view item_id,
                                                           const ScriptedSendOptions &options);

} // namespace selvor::app
