#pragma once

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace selvor::sync::testing {

// Git's own trace of every git process started while it lives (one file per process), so that
// a test counts what reached git rather than what our code meant to run. Made before the
// threads that start git, as it sets the environment they inherit.
class GitTrace {
public:
  GitTrace() { ::setenv("GIT_TRACE2_EVENT", dir_.path().c_str(), 1); }
  ~GitTrace() { ::unsetenv("GIT_TRACE2_EVENT"); }
  GitTrace(const GitTrace &) = delete;
  GitTrace &operator=(const GitTrace &) = delete;

  // The git runs of `command` ("fetch", "push") so far.
  int runs(std::string_view command) const {
    return lines_with("\"event\":\"cmd_name\",", "\"name\":\"" + std::string(command) + "\"");
  }
  // The questions git put to its askpass helper so far ("Username", "Password").
  int questions(std::string_view kind) const {
    return lines_with("\"event\":\"child_start\",", "\"" + std::string(kind) + " for '");
  }

private:
  int lines_with(std::string_view event, const std::string &text) const {
    int count = 0;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir_.path(), ec)) {
      const std::string trace = support::read_text_file(entry.path());
      for (std::size_t at = 0, end; at < trace.size(); at = end + 1) {
        end = trace.find('\n', at);
        if (end == std::string::npos)
          end = trace.size();
        const std::string_view line(trace.data() + at, end - at);
        if (line.find(event) != std::string_view::npos && line.find(text) != std::string_view::npos)
          ++count;
      }
    }
    return count;
  }

  support::TempDir dir_;
};

} // namespace selvor::sync::testing
