#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace selvor::shell {

// A background import or collection opening as its progress overlay shows it. The task that
// runs it sets `stage` and watches `cancelled`.
struct ProgressFlow {
  std::string title;
  std::string source_path;
  std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  std::uint64_t run = 0;
  std::uint8_t stage = 0;
};

} // namespace selvor::shell
