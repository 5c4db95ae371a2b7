#pragma once

#include "domain/records/variable_scopes.h"
#include "domain/template/variable_context.h"
#include "features/request/send/local_files.h"
#include "features/request/send/send_state.h"
#include "script/script_host.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::send {

// The shared state of one request execution. Copies share the store, the jar, the control
// and the named-run function.
struct RunContext {
  std::string request_name;
  std::string request_id;
  std::string environment_label;
  std::string collection_id;
  std::string collection_name;
  std::vector<script::ScriptScopeRecord> inherited;
  // Collection, folders and request names; empty for a request outside a collection.
  std::vector<std::string> location;
  std::shared_ptr<VariableStore> store = new_variable_scopes();
  std::shared_ptr<script::SharedCookieJar> jar = std::make_shared<script::SharedCookieJar>();
  // The context the send expanded with: what scripts' own texts and named lookups read.
  VariableContext variables;
  std::optional<std::filesystem::path> collection_root;
  // Where relative body file paths are read from: the request file's folder in a linked
  // collection. Without one they stay as written.
  std::optional<std::filesystem::path> files_folder;
  script::RunNamedRequest run_named_request;
  // The collection's package library for pm.require; none without one.
  std::shared_ptr<const script::ScriptPackages> packages;
  // Raised to end the exchange and the scripts' waits; shared with the send's bookkeeping.
  CancelFlag cancel = std::make_shared<SendCancel>();
  // Which files of this computer the execution may read; none without a confirmation.
  std::shared_ptr<LocalFileGate> local_files = std::make_shared<LocalFileGate>();
  // A collection run's iteration, its count and its data row; a plain send runs once.
  std::int64_t iteration = 0;
  std::int64_t iteration_count = 1;
  std::vector<std::pair<std::string, std::string>> data_row;
  // The row's names whose value is no text.
  std::map<std::string, EnvVarKind, std::less<>> data_kinds;
  // Why the send's token step failed before the pipeline ran, if it did.
  std::optional<std::string> token_failure;
  // Names a Postman script assigns undeclared: every later script of the run sees them, as in
  // newman's one sandbox. A plain send shares them between its own scripts only.
  std::shared_ptr<script::SandboxGlobals> sandbox_globals =
      std::make_shared<script::SandboxGlobals>();
  // Set by the pipeline.
  std::string url_text;
  std::vector<std::string> start_lines;
};

} // namespace selvor::send
