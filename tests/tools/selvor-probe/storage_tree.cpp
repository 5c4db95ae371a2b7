/*
 * Lists the files of a data folder and its linked sibling, each with a kind worked out from its
 * name, location and content. kind_of settles what the name alone can tell, then reads the text
 * and passes YAML and JSON to their own classifiers. The first matching test wins, so the order of
 * the tests is part of the result.
 */
#include "probe.h"

#include "domain/json/reader.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/request_write.h"
#include "domain/yaml/yaml_parse.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

// Parsing comes before the name tests, so a broken folder.yml is "unreadable" and not "folder".
std::string yaml_kind(const fs::path &path, const std::string &text) {
  auto doc = yaml::parse_yaml_document(text);
  if (!doc)
    return "unreadable";
  const std::string name = path.filename().string();
  if (name == "opencollection.yml")
    return "collection";
  if (name == "folder.yml")
    return "folder";
  if (name == "globals.yml")
    return "globals";
  if (path.parent_path().filename() == "environments")
    return opencollection::is_local_overlay_file(path) ? "environment-local" : "environment";
  // A kind stated under extensions.selvor is taken as written, except that collection_request is
  // shortened to "request". Decoding the text as a request is the fallback for files that state
  // none.
  if (doc->is_mapping())
    if (const auto *ext = doc->find("extensions"); ext && ext->is_mapping())
      if (const auto *own = ext->find("selvor"); own && own->is_mapping())
        if (const auto *kind = own->find("kind"); kind && kind->is_string())
          return kind->text == "collection_request" ? "request" : kind->text;
  if (opencollection::decode_existing_request(text, AuthState{}, path.stem().string()))
    return "request";
  return "yaml";
}

std::string json_kind(const fs::path &path, const std::string &text) {
  auto value = parse_json(text);
  if (!value)
    return "unreadable";
  const std::string name = path.filename().string();
  // The folder is tested before the file names, so a keymap.json inside secrets/ is listed as
  // "secrets".
  if (path.parent_path().filename() == "secrets")
    return name == "paths.json" ? "paths" : "secrets";
  if (name == "keymap.json")
    return "keymap";
  if (name == "cookies.json")
    return "cookies";
  if (const auto *kind = value->find("kind"); kind && kind->is_string()) {
    std::string k = kind->text();
    // The prefix "selvor-" is 7 characters long; "selvor-abc" becomes "abc", and a kind without
    // the prefix is kept whole.
    return k.starts_with("selvor-") ? k.substr(7) : k;
  }
  return "json";
}

std::string kind_of(const fs::path &path) {
  const std::string name = path.filename().string();
  // These name tests come before the extension tests, so a leftover or set-aside file is never
  // parsed, even if it ends in .yml or .json.
  if (name.starts_with('.') && name.find(".tmp-") != std::string::npos)
    return "temporary";
  if (name.ends_with(".unreadable") || name.find(".unreadable-") != std::string::npos)
    return "set-aside";
  if (path.extension() == ".deflate")
    return "blob";
  // A failed read matters only for .yml and .json; a file with another extension is "other"
  // whether or not it is valid text.
  auto text = opencollection::read_utf8_file(path);
  if (path.extension() == ".yml")
    return text ? yaml_kind(path, *text) : "unreadable";
  if (path.extension() == ".json")
    return text ? json_kind(path, *text) : "unreadable";
  return "other";
}

void list(const fs::path &base, const char *label) {
  // The set sorts the paths, so the output does not depend on the order in which the file system
  // returns them.
  std::set<fs::path> files;
  std::error_code ec;
  // A missing folder sets ec at once and lists nothing, so a profile without a linked folder needs
  // no special case.
  for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec))
      files.insert(it->path());
  for (const auto &file : files)
    std::printf("%s%s\t%s\n", label, file.lexically_relative(base).generic_string().c_str(),
                kind_of(file).c_str());
}

// One line per file: its path below DIR (DIR-linked/ for the linked folder) and its kind.
int tree(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe storage tree DIR\n", stderr);
    return 2;
  }
  const fs::path dir = fs::absolute(fs::path(std::string(args[0])));
  list(dir, "");
  fs::path linked = dir;
  linked += "-linked";
  // For /tmp/p the label is "p-linked/", which keeps the linked files apart from those of DIR
  // itself.
  const std::string label = linked.filename().string() + "/";
  list(linked, label.c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("storage tree",
                     "storage tree DIR   list the files of the data folder DIR (and DIR-linked) "
                     "with their kinds",
                     tree);
