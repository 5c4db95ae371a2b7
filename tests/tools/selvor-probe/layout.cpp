/*
 * Reads a layout case from a JSON file, has the gui testing helpers compute its boxes and prints
 * them as JSON on stdout, while errors go to stderr with status 2 for usage and 1 for an
 * unreadable or invalid file.
 */
#include "probe.h"

#include "gui/testing/layout_case.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int run_layout(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe layout FILE.json\n", stderr);
    return 2;
  }
  std::string path(args[0]);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "selvor-probe: layout: cannot read %s\n", path.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto c = gui::testing::read_layout_case(text.str());
  if (!c) {
    std::fprintf(stderr, "selvor-probe: layout: %s: %s\n", path.c_str(), c.error().message.c_str());
    return 1;
  }
  // The first star unwraps the checked result, the second the pointer it holds.
  std::string out = gui::testing::boxes_json(gui::testing::compute_boxes(**c));
  std::printf("%s\n", out.c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("layout",
                     "layout FILE.json        lay out a flexbox tree, print each node's box",
                     run_layout);
