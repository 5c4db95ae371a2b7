#pragma once

#include "app/services/unbuilt_services.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace selvor {

// File > Import Collection and the import of a foreign folder met while opening one: the
// chosen file or folder is imported in the background and inserted into the library. The
// rest of onboarding keeps its stand-ins.
class ImportOnboarding : public UnbuiltOnboarding {
public:
  void start_import(SelvorApp &app) override;
  bool import_running(const SelvorApp &app) override;
  void cancel_import(SelvorApp &app) override;
  bool folder_can_be_imported(const std::filesystem::path &folder) override;
  void begin_import(SelvorApp &app, const std::filesystem::path &path) override;

private:
  // Shared with the running task, which outlives a call; a cancelled import inserts nothing.
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace selvor
