#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor::script {

// The vault a run's scripts read and write secrets in (pm.vault). The script host supplies
// it; it keeps the values out of variables, files in clear, logs and sync. Calls come from
// the script's thread.
class ScriptVault {
public:
  virtual ~ScriptVault() = default;
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual void set(std::string_view key, std::string value) = 0;
  virtual void unset(std::string_view key) = 0;
};

} // namespace selvor::script
