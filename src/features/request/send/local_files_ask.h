#pragma once

#include "features/request/send/local_files.h"
#include "features/request/send/send_state.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// This computer's trust, read from the data folder on first use.
const LocalFileTrust &local_file_trust(SelvorApp &app);

// A file chosen in this computer's file dialog: no send asks about it again.
void note_picked_local_file(SelvorApp &app, std::string_view path);

// Before a send reads anything: when `expanded` reads files the trust does not let reach
// `url`, opens the question for the tab and returns true; nothing is read or sent then.
bool ask_before_reading_local_files(SelvorApp &app, const std::string &tab_id,
                                    const RequestState &expanded, const std::string &url,
                                    bool skip_token_step,
                                    const std::optional<std::string> &token_failure);

// Opens the question `ask` asks; whatever waits on it does not start until the answer.
void open_local_files_question(SelvorApp &app, LocalFilesAsk ask);

// What a send starting now may read.
std::shared_ptr<LocalFileGate> local_file_gate(SelvorApp &app);

// After a send ended: files its gate refused (a script changed a path, a named run read one)
// become the question.
void ask_about_refused_files(SelvorApp &app, const std::string &tab_id, const LocalFileGate &gate);

// The question's Send: its files are kept as confirmed for their destination on this computer,
// then the tab is sent again.
void confirm_local_files(SelvorApp &app);
// Its Cancel: nothing is read or sent; the status says why.
void cancel_local_files(SelvorApp &app);

} // namespace selvor::send
