#include "features/import/yaak_import_jobs.h"

#include "app/selvor_app.h"
#include "domain/text/blank.h"

namespace selvor::rows {

std::vector<YaakImportJob> yaak_import_jobs(std::span<const std::size_t> selected,
                                            std::span<const YaakWorkspaceEntry> scanned,
                                            std::span<const std::string> keys) {
  std::vector<YaakImportJob> jobs;
  for (std::size_t i : selected) {
    if (i >= scanned.size())
      continue;
    YaakImportJob job{scanned[i].id, scanned[i].name, std::nullopt};
    if (i < keys.size())
      if (const std::string_view key = trim_unicode(keys[i]); !key.empty())
        job.workspace_key = std::string(key);
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::vector<YaakImportJob> yaak_import_jobs_for(const SelvorApp &app) {
  const YaakImportChoice choice = app.services.onboarding->yaak_import_choice(app);
  const std::vector<std::size_t> selected(choice.chosen.begin(), choice.chosen.end());
  return yaak_import_jobs(selected, choice.workspaces, app.shell.yaak_workspace_keys);
}

} // namespace selvor::rows
