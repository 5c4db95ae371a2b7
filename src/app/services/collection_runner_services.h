#pragma once

#include <string>

namespace selvor {

struct SelvorApp;

// What the application core needs of the collection runner.
class CollectionRunnerServices {
public:
  virtual ~CollectionRunnerServices() = default;
  virtual bool runner_tab_shown(const SelvorApp &app) = 0;
  virtual void close_runner_tab(SelvorApp &app) = 0;
  // Shows the runner tab `runner_id` in the main area, in place of any page.
  virtual void activate_runner_tab(SelvorApp &app, const std::string &runner_id) = 0;
};

} // namespace selvor
