/*
 * Puts the file check in front of the user: a send that would read unconfirmed files leaves one
 * pending question in the app state, and the answer either records the files and goes on or drops
 * the question. The trust is loaded into that state on first use and written back after a change.
 * A gate gets its own copy when a send starts, so files confirmed later do not reach it, and
 * refusals it collected are checked again against the current trust before they become a question.
 */
#include "features/request/send/local_files_ask.h"

#include "app/selvor_app.h"
#include "domain/text/blank.h"
#include "features/request/send/send_road.h"

namespace selvor::send {

namespace {

LocalFileTrust &trust_of(SelvorApp &app) {
  auto &state = app.sends.local_files;
  if (!state.loaded && !app.data_folder.empty())
    state.trust = load_local_file_trust(local_file_trust_path(app.data_folder));
  state.loaded = true;
  return state.trust;
}

// A failed write only shows in the status; the choice still holds in memory for this session.
void keep_trust(SelvorApp &app) {
  if (app.data_folder.empty())
    return;
  if (auto saved = save_local_file_trust(local_file_trust_path(app.data_folder), trust_of(app));
      !saved)
    set_status(app, saved.error().message, true);
}

bool tab_exists(const SelvorApp &app, const std::string &tab_id) {
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.id == tab_id)
      return true;
  return false;
}

} // namespace

void open_local_files_question(SelvorApp &app, LocalFilesAsk ask) {
  app.sends.local_files.ask = std::move(ask);
  set_status(app, "Waiting for your answer: the request reads files of this computer");
}

const LocalFileTrust &local_file_trust(SelvorApp &app) { return trust_of(app); }

void note_picked_local_file(SelvorApp &app, std::string_view path) {
  const std::string file(trim_unicode(path));
  // The insert reports false for a file already picked, which spares rewriting the record.
  if (file.empty() || !trust_of(app).picked.insert(file).second)
    return;
  keep_trust(app);
}

bool ask_before_reading_local_files(SelvorApp &app, const std::string &tab_id,
                                    const RequestState &expanded, const std::string &url,
                                    bool skip_token_step,
                                    const std::optional<std::string> &token_failure) {
  if (app.sends.local_files.read_without_asking)
    return false;
  const auto files = request_local_files(expanded);
  if (files.empty())
    return false;
  LocalFilesRefusal refusal{local_files_destination(url), {}, {}};
  refusal.files = unconfirmed_local_files(trust_of(app), refusal.destination, files);
  if (refusal.files.empty())
    return false;
  open_local_files_question(
      app, LocalFilesAsk{tab_id, std::move(refusal), skip_token_step, token_failure, {}});
  return true;
}

std::shared_ptr<LocalFileGate> local_file_gate(SelvorApp &app) {
  return std::make_shared<LocalFileGate>(trust_of(app), app.sends.local_files.read_without_asking);
}

void ask_about_refused_files(SelvorApp &app, const std::string &tab_id, const LocalFileGate &gate) {
  auto refusal = gate.refusal();
  if (!refusal || !tab_exists(app, tab_id))
    return;
  // Confirmed meanwhile by another send: the next send reads them.
  refusal->files = unconfirmed_local_files(trust_of(app), refusal->destination, refusal->files);
  if (refusal->files.empty())
    return;
  open_local_files_question(app,
                            LocalFilesAsk{tab_id, std::move(*refusal), false, std::nullopt, {}});
}

void confirm_local_files(SelvorApp &app) {
  // Taking the question out first lets the resumed work open a new one without it being cleared
  // here, and makes a second confirm do nothing.
  auto ask = std::exchange(app.sends.local_files.ask, std::nullopt);
  if (!ask)
    return;
  auto &confirmed = trust_of(app).confirmed[ask->refusal.destination];
  confirmed.insert(ask->refusal.files.begin(), ask->refusal.files.end());
  // The files enter the trust before anything resumes; otherwise the resumed send would ask the
  // same question again.
  keep_trust(app);
  // Work that brought its own continuation is resumed through it, and the tab checks below do not
  // apply.
  if (ask->take_up) {
    ask->take_up(app);
    return;
  }
  if (!tab_exists(app, ask->tab_id)) {
    set_status(app, "The request was not sent: its tab was closed", true);
    return;
  }
  // `send_request` is given no tab id, so it is called only while the tab that asked is the active
  // one.
  if (app.shell.tabs.active_request_tab_id != ask->tab_id) {
    set_status(app, "The request was not sent: its tab is no longer active", true);
    return;
  }
  send_request(app, ask->skip_token_step, std::move(ask->token_failure));
}

void cancel_local_files(SelvorApp &app) {
  // Without a pending question the status is left alone.
  if (!std::exchange(app.sends.local_files.ask, std::nullopt))
    return;
  set_status(app, "The request was not sent: its local files were not confirmed");
}

} // namespace selvor::send
