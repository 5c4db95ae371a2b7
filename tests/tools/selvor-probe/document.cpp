/*
 * Reads a file as raw bytes, has it parsed and rewritten as a stored document, and prints the
 * result after an "ok" line. Status 2 means wrong usage or an unreadable file, 1 a document that
 * was refused.
 */
#include "probe.h"

#include "domain/documents/stored_document.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Prints "ok" and the document written back in its own form, or the reading error.
int check(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe document check FILE\n", stderr);
    return 2;
  }
  const std::string path(args[0]);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 2;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto rewritten = selvor::rewrite_stored_document(bytes.str());
  if (!rewritten) {
    std::printf("%s\n", rewritten.error().message.c_str());
    return 1;
  }
  // No newline is added after the document, so its own ending stays visible.
  std::printf("ok\n%s", rewritten->c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("document check",
                     "document check FILE     read a stored document as its kind and write it back",
                     check);
