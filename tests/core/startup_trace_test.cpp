/*
 * Pins down the text of the startup trace lines, where a mark sends them and which start instant
 * is kept. The formatter gets fixed numbers, so whole lines can be compared; a mark measures real
 * time, so only the two ends of its line are checked. The destination comes from
 * SELVOR_STARTUP_TRACE, which belongs to the whole process, so each test that sets it also unsets
 * it.
 */
#include "core/startup_trace.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace selvor {
namespace {

TEST(StartupTrace, LinesArePaddedAndRightAligned) {
  struct Case {
    std::string_view label;
    double ms;
    std::string_view line;
  } cases[] = {
      {"essential loaded", 412.3, "[startup] essential loaded           412.3 ms"},
      {"qarn run", 0, "[startup] qarn run                     0.0 ms"},
      {"first frame", 12345.67, "[startup] first frame              12345.7 ms"},
      // Longer labels and numbers are not cut.
      {"collection headers installed", 1234567.8,
       "[startup] collection headers installed 1234567.8 ms"},
  };
  for (auto &c : cases)
    EXPECT_EQ(startup_trace_line(c.label, c.ms), c.line) << c.label;
  // 41.25 lies exactly between two tenths and goes to the even digit, hence 41.2.
  EXPECT_EQ(memory_probe_line("after storage", 41.25), "  [new] after storage          41.2 MB");
}

std::string read_all(const std::filesystem::path &p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StartupTrace, AppendsToAFileAcrossRunsAndDropsLinesItCannotWrite) {
  support::TempDir dir;
  auto file = dir.path() / "trace.log";
  { std::ofstream(file) << "earlier run\n"; }
  setenv("SELVOR_STARTUP_TRACE", file.c_str(), 1);
  startup_trace_mark("window opened");
  std::string text = read_all(file);
  EXPECT_TRUE(text.starts_with("earlier run\n[startup] window opened ")) << text;
  EXPECT_TRUE(text.ends_with(" ms\n")) << text;

  // The parent folder does not exist, so the file cannot be opened; the mark must not create it.
  auto missing = dir.path() / "no-such-folder" / "trace.log";
  setenv("SELVOR_STARTUP_TRACE", missing.c_str(), 1);
  startup_trace_mark("window opened");
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

  unsetenv("SELVOR_STARTUP_TRACE");
  startup_trace_mark("window opened");
  EXPECT_EQ(read_all(file), text);
}

TEST(StartupTrace, ToStandardErrorForOneOrAnEmptyValue) {
  for (const char *value : {"1", ""}) {
    setenv("SELVOR_STARTUP_TRACE", value, 1);
    ::testing::internal::CaptureStderr();
    startup_trace_mark("themes ready");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("[startup] themes ready             ")) << err;
    EXPECT_TRUE(err.ends_with(" ms\n")) << err;
  }
  unsetenv("SELVOR_STARTUP_TRACE");
}

TEST(StartupTrace, TheFirstStartInstantWins) {
  auto first = startup_instant();
  // An hour's gap makes a replaced instant impossible to miss.
  record_startup_instant(first + std::chrono::hours(1));
  EXPECT_EQ(startup_instant(), first);
}

} // namespace
} // namespace selvor
