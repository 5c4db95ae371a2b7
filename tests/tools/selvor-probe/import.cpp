/*
 * Offers the importers as commands that print their result as JSON, plus one that only names the
 * format of a file. The file, folder and store commands differ in what they pass to the importer
 * and share one function for output and exit code. Wrong usage gives 2 and a failed read or import
 * gives 1, with the message on stderr.
 */
#include "probe.h"

#include "domain/import/import_file.h"
#include "domain/import/import_result_json.h"
#include "domain/json/reader.h"
#include "domain/yaml/yaml_json.h"
#include "script/script_host.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace selvor;
using namespace selvor::importing;

ImportOptions options() { return {import_script::import_script_measurer()}; }

// Reads in binary mode so that line endings reach the importer unchanged. An empty file gives an
// empty string; only a file that cannot be opened gives nullopt.
std::optional<std::string> read_file(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in)
    return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Turns an import result into the exit code, keeping stdout for JSON alone: a failure writes only
// to stderr.
int answer(const ImportAnswer &result) {
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().message.c_str());
    return 1;
  }
  std::printf("%s\n", import_result_json(*result).c_str());
  return 0;
}

int run_file(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: import file FILE\n");
    return 2;
  }
  const auto text = read_file(args[0]);
  if (!text) {
    // The argument is a string view, which need not end in a null character, so its length is
    // passed to printf.
    std::fprintf(stderr, "Could not read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  return answer(import_file(*text, options()));
}

int run_folder(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: import folder DIR\n");
    return 2;
  }
  // The folder is passed as a path, and the importer does the reading itself.
  return answer(import_bru_folder(std::filesystem::path(std::string(args[0])), options()));
}

int run_store(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: import store PATH\n");
    return 2;
  }
  return answer(import_native_store(std::filesystem::path(std::string(args[0])), options()));
}

int run_sniff(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: import sniff FILE\n");
    return 2;
  }
  const auto text = read_file(args[0]);
  if (!text) {
    std::fprintf(stderr, "Could not read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  // Strict JSON is tried first and YAML only when that fails. If both fail, the message shown is
  // the YAML parser's.
  auto document = parse_json(*text, JsonSyntax::strict);
  if (!document) {
    auto yaml = yaml::parse_yaml_as_json(*text);
    if (!yaml) {
      std::fprintf(stderr, "Not a JSON or YAML file: %s\n", yaml.error().message.c_str());
      return 1;
    }
    // From here on both kinds of file are the same JSON document, so the format is recognised in
    // one way.
    document = std::move(*yaml);
  }
  const ImportSource source = sniff_import_format(*document);
  std::printf("{\"source\": \"%s\", \"label\": \"%s\"}\n",
              std::string(import_source_name(source)).c_str(),
              std::string(import_source_label(source)).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND(
    "import file",
    "import file FILE     print the import of a file (JSON), or exit 1 with its message", run_file);
SELVOR_PROBE_COMMAND("import folder",
                     "import folder DIR    print the import of a Bruno collection folder (JSON)",
                     run_folder);
SELVOR_PROBE_COMMAND("import store",
                     "import store PATH    print the import of another client's local data (JSON)",
                     run_store);
SELVOR_PROBE_COMMAND("import sniff",
                     "import sniff FILE    print the format a file is recognised as", run_sniff);
