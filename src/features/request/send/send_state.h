#pragma once

#include "domain/response/last_response_mark.h"
#include "domain/response/response_record.h"
#include "domain/response/stored_body.h"
#include "features/request/send/local_files.h"
#include "features/request/send/transfer_threads.h"
#include "gui/core/entity.h"
#include "gui/exec/clock.h"
#include "script/script_host.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// The stop of one send: the flag its exchange watches and the control its scripts wait on.
struct SendCancel {
  std::atomic<bool> flag{false};
  std::shared_ptr<script::RunControl> control = std::make_shared<script::RunControl>();
  void raise() {
    flag.store(true);
    control->cancel();
  }
  bool raised() const { return flag.load(); }
};
using CancelFlag = std::shared_ptr<SendCancel>;

// The arrival mark of the newest applied response, for the status pill's animation.
struct ResponsePulse {
  // 1 when the send had shown data while it streamed, else 0.
  std::uint8_t kind = 0;
  std::uint64_t size_bytes = 0;
  std::string tab_id;
  gui::Instant arrived_at{};
};

// A large response of an inactive tab, kept compressed until the tab is shown again.
struct ParkedBody {
  StoredBody body;
  StoredBody raw;
  std::uint64_t size_bytes = 0;
};

// The send road's state on the root object. Main thread only.
enum class OAuth2RunPhase : std::uint8_t { waiting_for_browser, exchanging, refreshing };

// The one token operation of the Auth panel in flight.
struct OAuth2Run {
  std::string tab_id;
  std::shared_ptr<std::atomic<bool>> cancel;
  std::uint64_t run_id = 0;
  OAuth2RunPhase phase = OAuth2RunPhase::exchanging;
};

// The question a send waits on before it reads files of this computer.
struct LocalFilesAsk {
  std::string tab_id;
  LocalFilesRefusal refusal;
  // How the send was asked for, to be taken up again after the answer.
  bool skip_token_step = false;
  std::optional<std::string> token_failure;
  // Set when the question is not a request tab's (a runner tab's run): Send calls it instead
  // of sending the tab again.
  std::function<void(SelvorApp &)> take_up;
};

struct LocalFilesState {
  bool loaded = false;
  LocalFileTrust trust;
  std::optional<LocalFilesAsk> ask;
  // Set only by callers without a window that were told to read every file.
  bool read_without_asking = false;
};

struct SendState {
  std::uint64_t send_counter = 0;
  // Tab id to the token of its current send; a tab is sending while it has an entry.
  std::map<std::string, std::uint64_t> sending;
  std::map<std::string, CancelFlag> cancel_handles;
  // Tab id to what its current send may read.
  std::map<std::string, std::shared_ptr<LocalFileGate>> file_gates;
  LocalFilesState local_files;
  // When the tab's current streamed send first showed something.
  std::map<std::string, gui::Instant> started_at;
  std::optional<ResponsePulse> pulse;
  // The response a streamed send began to overwrite, put back when the send is cancelled.
  std::map<std::string, std::optional<ResponseRecord>> replaced_by_stream;
  // Per tab; bumped for every applied or re-formatted response so late formatting is dropped.
  std::map<std::string, std::uint64_t> response_revisions;
  // Incremented whenever a shown body changes: the body view's caches key on it.
  std::uint64_t body_revision = 0;
  // Tabs whose large JSON body waits for background formatting, in order, no repeats.
  std::vector<std::string> json_format_queue;
  // The display version each tab's large JSON body was last given to the formatter at: a body
  // that is not JSON after all is tried once, not at every frame.
  std::map<std::string, std::uint64_t> json_format_tried;
  std::optional<std::string> last_project_request_id;
  // The light copies the project request entries keep, by entry id; shared, never changed.
  std::map<std::string, std::shared_ptr<const ResponseRecord>> project_responses;
  // How the last response of each listed request ended, by `last_response_key`: the history
  // entry it was sent as, and the saved request or favorite its tab came from.
  std::map<std::string, LastResponseMark> last_responses;
  std::map<std::string, ParkedBody> parked;
  std::optional<OAuth2Run> oauth_run;
  std::uint64_t oauth_run_counter = 0;
  std::set<std::string> parking;

  // "<data folder>/local/cookies.json"; empty when the jar is not kept on disk.
  std::filesystem::path cookie_jar_file;
  std::shared_ptr<TransferThreads> transfers = std::make_shared<TransferThreads>();

  // The root object's own handle and the application, for background work and completions.
  gui::WeakEntity<SelvorApp> self;
  gui::App *gui_app = nullptr;
};

} // namespace selvor::send
