#pragma once

#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "features/sync/git_sync_services.h"

#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace selvor::sync::testing {

// Runs the window until no sync job runs (connecting, running or working on a key).
inline SyncSettingsView settle_sync(selvor::testing::StartedWindow &w) {
  for (int i = 0; i < 1000; ++i) {
    // The keys are saved on a thread of their own, started by a completion this settle may
    // run; one more settle after the last save hands its answer to the window.
    const bool saving_before = w.app().unlocked_env_keys.saving();
    w.settle();
    const bool saving = saving_before || w.app().unlocked_env_keys.saving();
    auto v = w.app().services.git_sync->sync_settings_view(w.app());
    if (!saving && v.state != 1 && v.state != 4 && v.state != 9) {
      w.settle();
      return w.app().services.git_sync->sync_settings_view(w.app());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the sync did not finish";
  return {};
}

// Saves the profile (a connect needs it on disk) and connects the window to `url`.
inline void connect_to(selvor::testing::StartedWindow &w, const std::string &url) {
  w.app().services.storage->save_profile_tree(w.app());
  w.flush();
  w.app().shell.field_texts[FieldKind::SyncRemoteUrl] = url;
  w.app().services.git_sync->submit_sync_remote(w.app());
  auto v = settle_sync(w);
  ASSERT_EQ(v.remote_url, url) << v.message.value_or("");
}

inline RequestItem sent_request(const std::string &id, const std::string &url) {
  RequestItem r;
  r.id = id;
  r.name = id;
  r.request.url = url;
  r.saved_at_ms = 1767225600000;
  return r;
}

} // namespace selvor::sync::testing
