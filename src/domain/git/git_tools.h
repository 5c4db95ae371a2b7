#pragma once

namespace selvor::git {

// Whether `git --version` / `gh --version` run; asked once per process.
bool git_cli_available();
bool github_cli_available();

} // namespace selvor::git
