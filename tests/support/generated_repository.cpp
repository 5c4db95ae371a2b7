/*
 * Builds a large benchmark repository by writing one fast-import stream, feeding it to git and
 * checking out the result. A marker file inside .git is written last, so a build that stopped
 * midway is wiped and made again on the next call. The git steps go through must_run, which aborts
 * the whole process on a non-zero exit.
 */
#include "support/generated_repository.h"

#include "support/process.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace support {

namespace fs = std::filesystem;

void must_run(const std::vector<std::string> &argv, const fs::path &cwd) {
  const fs::path log = fs::temp_directory_path() / "selvor-bench-run.log";
  if (ChildProcess::spawn(argv, log, cwd).wait() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", argv.front().c_str(), read_text_file(log).c_str());
    std::abort();
  }
}

namespace {

std::string fast_import_stream() {
  std::string s;
  s.reserve(64u << 20);
  for (int c = 0; c < generated_commits; ++c) {
    s += "commit refs/heads/main\n";
    // Times rise by one second per commit, so the stream is the same on every run.
    s += "committer Bench <bench@example.com> " + std::to_string(1600000000 + c) + " +0000\n";
    const std::string message = "commit " + std::to_string(c);
    // The length excludes the newline that follows: "commit 12" gives "data 9".
    s += "data " + std::to_string(message.size()) + "\n" + message + "\n";
    auto add = [&](int f) {
      const std::string body = "file " + std::to_string(f) + " rev " + std::to_string(c) + "\n";
      // File 1234 lands at requests/r12/f1234.yml.
      s += "M 100644 inline requests/r" + std::to_string(f / 100) + "/f" + std::to_string(f) +
           ".yml\ndata " + std::to_string(body.size()) + "\n" + body;
    };
    if (c == 0)
      for (int f = 0; f < generated_repository_files; ++f)
        add(f);
    else
      add(c % generated_repository_files);
    // Past commit 0 the files take turns: commit 10001 rewrites file 1.
    s += "\n";
  }
  return s;
}

} // namespace

void make_generated_repository(const fs::path &dir) {
  if (fs::exists(dir / ".git" / "selvor-bench-ready"))
    return;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  must_run({"git", "init", "-q", "-b", "main"}, dir);
  const fs::path stream = dir.parent_path() / (dir.filename().string() + ".fast-import");
  write_text_file(stream, fast_import_stream());
  // The path arrives as $0, so the shell never parses its characters.
  must_run({"sh", "-c", "git fast-import --quiet < \"$0\"", stream.string()}, dir);
  fs::remove(stream, ec);
  // fast-import fills only objects and refs; this writes the working files.
  must_run({"git", "checkout", "-q", "-f", "main"}, dir);
  std::ofstream(dir / ".git" / "selvor-bench-ready") << "ok\n";
}

} // namespace support
