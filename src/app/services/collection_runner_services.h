#pragma once

namespace selvor {

struct SelvorApp;

// What the application core needs of the collection runner.
class CollectionRunnerServices {
public:
  virtual ~CollectionRunnerServices() = default;
  virtual bool runner_tab_shown(const SelvorApp &app) = 0;
  virtual void close_runner_tab(SelvorApp &app) = 0;
};

} // namespace selvor
