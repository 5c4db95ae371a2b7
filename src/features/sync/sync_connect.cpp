/*
 * Connects a sync repository in two stages, once `connect_form_url` has vetted the typed address.
 * `connect_sync_repo_job` does the git work under the clone lock and hands back plain data or the
 * first error, without touching the app. `apply_connect` then takes that result, saves the remote,
 * and either applies the pulled profile or returns it for the user to decide on. Settings travel
 * separately from the workspace data, on a branch of their own, and are compared here but not
 * applied.
 */
#include "features/sync/sync_connect.h"

#include "app/selvor_app.h"
#include "base/read_file.h"
#include "base/try.h"
#include "domain/json/reader.h"
#include "domain/sync/sync_export.h"
#include "domain/sync/sync_git.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "features/sync/pull_apply.h"
#include "features/sync/settings_sync.h"
#include "features/sync/sync_entry_labels.h"
#include "features/sync/synced_tree.h"
#include "platform/atomic_file.h"

#include <cstdio>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

} // namespace

// The message is lowered first, so the phrases in the list must be lower case to match:
// "Repository Not Found" is caught by "not found".
bool names_missing_repository(std::string_view message) {
  const std::string m = ascii_lower(message);
  for (std::string_view words :
       {"not found", "does not exist", "could not be found", "not appear to be a git repository"})
    if (m.find(words) != std::string::npos)
      return true;
  return false;
}

// The checks run from the user's own input outwards: a blank field is reported before git is
// probed, and the address is judged last. The text returned is the trimmed one.
std::expected<std::string, Error> connect_form_url(std::string_view text) {
  const std::string url(trim_unicode(text));
  if (url.empty())
    return std::unexpected(
        Error("Enter a git URL (git@github.com:you/selvor-sync.git, https://…, or a work host)"));
  if (!probe_git())
    return std::unexpected(Error("git was not found on PATH; install git to use sync"));
  if (auto problem = sync_url_problem(url))
    return std::unexpected(Error(*problem));
  return url;
}

std::expected<ConnectResult, Error> connect_sync_repo_job(const ConnectJob &job) {
  const fs::path clone = sync_clone_dir(job.data_root);
  // Held until return, fetch and push included. The steps below switch branches in one working
  // tree, so another user of the clone in between could make them read or commit the wrong branch.
  std::lock_guard lock(sync_clone_lock());
  SELVOR_TRY(ensure_sync_clone(clone, job.remote.url, job.bridge, job.fetched.get()));
  SELVOR_TRY(fetch_sync_clone(clone, job.remote.url, job.bridge, job.fetched.get()));
  ConnectResult out;
  // A missing branch is no error: `pulled` stays empty, just as it does when the branch exists but
  // holds no profile.
  if (remote_branch_exists(clone, job.branch)) {
    SELVOR_TRY(checkout_sync_branch(clone, job.branch));
    // Read after the checkout and under the same lock, so the commit id belongs to the tree read
    // next.
    auto head = SELVOR_TRY(run_sync_git(clone, {"rev-parse", "HEAD"}));
    auto read = SELVOR_TRY(read_synced_tree(clone));
    if (read)
      out.pulled.emplace(std::move(*read), head);
  }
  const bool had_settings = remote_branch_exists(clone, "settings");
  SELVOR_TRY(checkout_sync_branch(clone, "settings"));
  if (had_settings) {
    std::error_code ec;
    // `symlink_status` does not follow links, so a `settings.json` that is a link counts as no
    // settings file and its target is not read. With `ec` passed, a missing file is no exception
    // either.
    auto text = fs::symlink_status(clone / "settings.json", ec).type() == fs::file_type::regular
                    ? whole_file_if_readable(clone / "settings.json")
                    : std::nullopt;
    out.settings.kind =
        text ? SettingsOutcome::Kind::pulled : SettingsOutcome::Kind::no_settings_file;
    if (text) {
      // Parsed only to check it; the raw text is what is passed on. A document that does not parse
      // fails the whole connect, including workspace data already read.
      if (auto parsed = parse_json(*text); !parsed)
        return std::unexpected(
            Error(std::string(corrupt_settings_prefix) + parsed.error().message));
      out.settings.pulled_text = std::move(*text);
    }
    return out;
  }
  // Must follow the checkout above, which puts the clone on the settings branch. When nothing was
  // committed, the push is skipped.
  const auto committed = SELVOR_TRY(
      commit_sync_tree(clone, job.data_root / "profile", job.remote.scope, std::nullopt, nullptr));
  if (committed == CommitOutcome::committed)
    SELVOR_TRY(push_sync_branch(clone, "settings", job.bridge));
  out.settings.kind = SettingsOutcome::Kind::created;
  return out;
}

} // namespace selvor::sync

namespace selvor::sync {

std::optional<std::string> write_sync_remote(const std::filesystem::path &data_folder,
                                             const std::optional<SyncRemote> &remote) {
  const auto path = sync_remote_path(data_folder);
  if (auto ok = platform::write_file_atomically(path, sync_remote_text(remote)); !ok) {
    std::fprintf(stderr, "failed to write Selvor storage file %s: %s\n", path.c_str(),
                 ok.error().message.c_str());
    return "Could not save: " + path.string() + ": " + ok.error().message;
  }
  return std::nullopt;
}

// On failure nothing is saved or applied. A missing repository is not flagged as an error, because
// step 6 offers a way on.
ConnectApplied apply_connect(SelvorApp &app, std::expected<ConnectResult, Error> result,
                             const SyncRemote &remote, const std::string &branch) {
  ConnectApplied out;
  if (!result) {
    out.notice = result.error().message;
    if (names_missing_repository(result.error().message)) {
      out.step = 6;
      out.status = "The repo does not exist yet";
    } else {
      out.status = "Connecting the sync repo failed";
      out.is_error = true;
    }
    return out;
  }
  // A failed save does not stop the connect. Its text is held until the end, where it replaces
  // whatever status the steps between have set.
  const auto unsaved = write_sync_remote(app.data_folder, remote);
  // Counted when the result lands: what the pulled data would replace is what is here now.
  const bool has_local_data =
      !app.history.empty() || !app.favorites.empty() || !app.collections().empty();
  if (!result->pulled) {
    out.no_own_branch = true;
    out.notice =
        // Both buttons that upload it are named: the settings page has Sync Now, the panel Push.
        "Connected; the repo has no " + branch_in_words(app, branch) +
        " branch yet — Sync Now or Push uploads this "
        "workspace";
    out.status = "Connected the sync repo";
  } else if (!has_local_data) {
    apply_pulled_profile_two_way(app, result->pulled->first);
    // Comes after the profile is applied, so the recorded commit is one whose data is already
    // here.
    record_sync_base(sync_bases_path(app.data_folder), remote.url, branch, result->pulled->second,
                     remote.scope);
    out.notice = "Connected and pulled " + branch_in_words(app, branch);
    out.status = "Sync pull complete";
  } else {
    // Nothing is applied and no sync base is recorded while both sides have data; the pulled
    // profile and its commit wait in the result.
    out.pending_workspace = std::move(result->pulled);
    out.step = 2;
    out.status = branch_in_words(app, branch) + " already has synced data";
  }
  switch (result->settings.kind) {
  case SettingsOutcome::Kind::created:
    // The notice is empty only when the workspace data waits for a choice. That gives "Connected
    // and created the settings branch…", while the other cases append the same words after a dash.
    out.notice = out.notice.empty() ? "Connected " + std::string(created_settings_text)
                                    : out.notice + " — " + std::string(created_settings_text);
    break;
  case SettingsOutcome::Kind::pulled: {
    // Only what a pull would change here counts; an unreadable document differs.
    auto pulled = parse_json(result->settings.pulled_text);
    JsonValue value = pulled ? std::move(*pulled) : JsonValue::string(result->settings.pulled_text);
    // Kept even when step 2 is already set: the workspace choice comes first, but the differing
    // settings are still returned.
    if (synced_settings_differ(app, value))
      out.pending_settings = std::move(value);
    break;
  }
  case SettingsOutcome::Kind::no_settings_file:
    break;
  }
  // Only the settings this connect read raise the choice: settings held from before speak of
  // the repository as it was then.
  if (out.step == 0 && out.pending_settings)
    out.step = 3;
  // Connected for this run only: the next start would find no repository.
  if (unsaved) {
    out.status = *unsaved;
    out.is_error = true;
  }
  return out;
}

} // namespace selvor::sync
