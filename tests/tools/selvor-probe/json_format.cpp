/*
 * Loads one file as a response body, formats it and writes its display text to stdout; exit status
 * 2 means wrong usage and 1 an unreadable file.
 */
#include "probe.h"

#include "domain/response/body_view.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int run_json_format(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: selvor-probe json-format FILE\n");
    return 2;
  }
  const std::string path(args[0]);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Couldn't read %s\n", path.c_str());
    return 1;
  }
  selvor::ResponseBodyView view;
  view.body = std::string(std::istreambuf_iterator<char>(in), {});
  selvor::format_response_body(view);
  const auto text = view.display_text();
  // Written by length, not as a C string, so text holding NUL bytes comes out whole.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("json-format",
                     "json-format FILE        print the display text of a response body",
                     run_json_format);
