#include "sync_common.h"

#include <cstdio>

namespace probe {

bool start_on_workspace(AppSession &session, const std::filesystem::path &data,
                        const std::string &workspace) {
  if (!session.start(data))
    return false;
  const auto &active = session.app().active_workspace_id;
  if (active == workspace)
    return true;
  std::fprintf(stderr, "selvor-probe: the active workspace is %s, not %s\n",
               active.value_or("none").c_str(), workspace.c_str());
  return false;
}

} // namespace probe
