/*
 * Runs a local gallery server for a test and lets the test write what it serves. The constructor
 * starts a Python process on a free port and returns once the port answers. The test then fills
 * the served folder through listing() and archive(), and gives base() to the code that makes the
 * requests.
 */
#pragma once

#include "support/process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace selvor::testing {

namespace fs = std::filesystem;

// The gallery of tests/support/gallery_server.py over a folder the test fills.
struct GalleryPeer {
  // Declared first because files is built from its path. It is also destroyed last, after the
  // process member.
  support::TempDir dir;
  fs::path files = dir.path() / "served";
  support::ChildProcess process;
  int port = support::free_port();
  GalleryPeer() {
    fs::create_directories(files);
    process = support::ChildProcess::spawn({"/usr/bin/python3",
                                            SELVOR_SOURCE_DIR "/tests/support/gallery_server.py",
                                            std::to_string(port), files.string()},
                                           dir.path() / "server.log");
    // On a timeout the server's log goes into the exception, so the test's output shows why it did
    // not start.
    if (!support::wait_for_port(port, std::chrono::seconds(20)))
      throw std::runtime_error("the gallery server did not start:\n" +
                               support::read_text_file(dir.path() / "server.log"));
  }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port); }
  void listing(const std::string &text) { support::write_text_file(files / "listing.json", text); }
  // An archive packed by GNU tar from files under "themes/".
  void archive(const std::string &id_version,
               const std::vector<std::pair<std::string, std::string>> &themes) {
    const fs::path root = dir.path() / ("pack-" + id_version);
    fs::create_directories(root / "themes");
    std::string names;
    for (const auto &[name, text] : themes) {
      support::write_text_file(root / "themes" / name, text);
      names += " themes/" + name;
    }
    // Changing into the pack folder first keeps the packed names relative, such as
    // "themes/nord.json".
    const std::string cmd = "cd '" + root.string() + "' && tar -czf '" +
                            (files / (id_version + ".tar.gz")).string() + "'" + names;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
};

} // namespace selvor::testing
