/*
 * Writes a synthetic collection to a temporary folder on the first call and returns the same path
 * on later ones. The folder is removed when the process exits normally, so callers share one copy
 * and should not change it.
 */
#include "support/generated_collection.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace support {

namespace fs = std::filesystem;

namespace {
// Removes the folder when destroyed. The error_code overload keeps a failed removal from throwing
// out of the destructor.
struct TemporaryFolder {
  fs::path path;
  ~TemporaryFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};
} // namespace

const fs::path &generated_collection() {
  static const fs::path root = [] {
    // mkdtemp replaces the X's in place, so the string must be writable. The unique name keeps
    // processes running at once apart.
    std::string pattern = (fs::temp_directory_path() / "selvor-bench-XXXXXX").string();
    const fs::path base = mkdtemp(pattern.data());
    fs::path dir = base / "bench";
    fs::create_directories(dir / "environments");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement.
    std::ofstream(dir / "opencollection.yml")
        << "opencollection: \"1.0.0\"\ninfo:\n  name: Bench\n";
    std::ofstream(dir / "environments" / "dev.yml")
        << "name: dev\nvariables:\n  - name: base\n    value: http://127.0.0.1:8080\n";
    for (int f = 0; f < generated_folders; ++f) {
      // Zero padding makes name order match number order: 7 becomes folder-007.
      const fs::path folder = dir / fmt::format("folder-{:03}", f);
      fs::create_directory(folder);
      std::ofstream(folder / "folder.yml")
          << fmt::format("info:\n  name: Folder {}\n  type: folder\n  seq: {}\n", f, f);
      for (int r = 0; r < generated_requests_per_folder; ++r) {
        // fmt halves doubled braces, so four leave the two that a variable needs: request 3 gets
        // '{{base}}/api/items/3?page=1'.
        std::ofstream(folder / fmt::format("request-{:02}.yml", r))
            << fmt::format("info:\n  name: Request {0}\n  type: http\n  seq: {0}\n\n"
                           "http:\n  method: POST\n  url: '{{{{base}}}}/api/items/{0}?page=1'\n"
                           "  params:\n    - name: page\n      value: '1'\n      type: query\n"
                           "  headers:\n    - name: Accept\n      value: application/json\n"
                           "    - name: X-Trace\n      value: '{{{{trace}}}}'\n"
                           "  body:\n    type: json\n    data: |-\n      {{\n        \"id\": "
                           "{0},\n        \"name\": \"item\"\n      }}\n"
                           "  auth: inherit\n\n"
                           "runtime:\n  scripts:\n    - type: tests\n      code: |-\n        "
                           "test(\"ok\", () => expect(res.status).to.equal(200));\n\n"
                           "settings:\n  encodeUrl: true\n  timeout: 0\n",
                           r);
      }
    }
    // Made during the path's own construction, so it is destroyed after the path and
    // removes the folder from a copy of its own (an atexit handler here ran after the path
    // was gone).
    static const TemporaryFolder cleanup{dir.parent_path()};
    return dir;
  }();
  return root;
}

} // namespace support
