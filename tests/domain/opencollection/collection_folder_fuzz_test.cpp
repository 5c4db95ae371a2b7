// A small collection folder whose files are replaced by random and mutated texts, read each
// time under the sanitizers: the reader may refuse the folder or skip a file, never crash.
#include "domain/opencollection/collection_folder.h"
#include "support/fuzz_inputs.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace selvor::opencollection {
namespace {

constexpr int inputs = 20000;
namespace fs = std::filesystem;

// The reader notes every skipped file on stderr; 20,000 of those notes cost more than the reads.
// SELVOR_FUZZ_VERBOSE=1 keeps them (and a sanitizer's report) on the terminal.
class QuietStderr {
public:
  QuietStderr() {
    if (std::getenv("SELVOR_FUZZ_VERBOSE"))
      return;
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }

private:
  int saved_ = -1;
};

TEST(CollectionFolderFuzz, MutatedFilesAreSkippedOrRefusedCleanly) {
  const fs::path fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";
  support::FuzzInputs fuzz({"info:\n",
                            "  name: ",
                            "  type: http\n",
                            "  type: folder\n",
                            "  seq: ",
                            "http:\n",
                            "  method: GET\n",
                            "  url: ",
                            "body:\n",
                            "  type: json\n",
                            "  data: ",
                            "auth: inherit\n",
                            "- ",
                            "\n",
                            "  ",
                            "'",
                            "\"",
                            "{",
                            "[",
                            "\xff",
                            "name: dev\nvariables:\n"},
                           support::fixture_texts(fixtures, {".yml"}));
  support::TempDir dir;
  const fs::path root = dir.path() / "c";
  fs::create_directories(root / "folder");
  fs::create_directories(root / "environments");
  support::write_text_file(root / "opencollection.yml",
                           "opencollection: \"1.0.0\"\ninfo:\n  name: Fuzz\n");
  const fs::path files[] = {root / "opencollection.yml", root / "folder" / "folder.yml",
                            root / "folder" / "request.yml", root / "environments" / "dev.yml"};
  for (const auto &file : files)
    if (file.filename() != "opencollection.yml")
      support::write_text_file(file, "info:\n  name: x\n  type: http\n");
  int readable = 0;
  QuietStderr quiet;
  for (int i = 0; i < inputs; ++i) {
    // Mostly the request, folder and environment files, now and then the collection's own file.
    const fs::path &file = files[i % 7 == 0 ? 0 : 1 + i % 3];
    support::write_text_file(file, fuzz.next());
    auto contents = read_collection_folder(root);
    if (contents) {
      ++readable;
      EXPECT_EQ(contents->collections.size(), 1u);
    } else {
      EXPECT_FALSE(contents.error().message.empty());
    }
    if (file == files[0]) // keep the folder a collection most of the time
      support::write_text_file(file, "opencollection: \"1.0.0\"\ninfo:\n  name: Fuzz\n");
  }
  EXPECT_GT(readable, 0);
}

} // namespace
} // namespace selvor::opencollection
