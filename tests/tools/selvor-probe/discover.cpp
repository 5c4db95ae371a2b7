/*
 * Scans for the data of one other API client and prints what it finds as a single JSON object. The
 * command opens the object, writes the source name, lets one writer per client add its own keys,
 * and closes it; the writers must therefore leave each array and inner object they begin closed.
 * The text is printed only at the end, so an unknown source leaves stdout empty.
 */
#include "probe.h"

#include "domain/json/writer.h"
#include "domain/onboarding/discover.h"

#include <cstdio>
#include <string>

namespace {

using namespace selvor;
using namespace selvor::onboarding;

// Adds two keys to the object the caller has open; a probe without a detail still gets the key,
// with null.
void write_probe(JsonWriter &out, const InstallProbe &probe) {
  out.key("installed");
  out.boolean(probe.found);
  out.key("detail");
  if (probe.detail)
    out.string(*probe.detail);
  else
    out.null();
}

// The keys tell how far the scan came: a null database ends it, a database that can't be listed
// adds "error", and only a successful listing adds "workspaces".
void write_yaak(JsonWriter &out) {
  write_probe(out, detect_yaak_installation());
  const auto database = find_yaak_database();
  out.key("database");
  if (!database) {
    out.null();
    // Returning here keeps the JSON whole, because no array has been begun yet; the caller closes
    // the object.
    return;
  }
  out.string(database->string());
  auto listed = list_yaak_workspaces(*database);
  if (!listed) {
    out.key("error");
    out.string(listed.error().message);
    return;
  }
  out.key("workspaces");
  out.begin_array();
  for (const auto &workspace : *listed) {
    out.begin_object();
    out.key("id");
    out.string(workspace.id);
    out.key("name");
    out.string(workspace.name);
    out.key("detail");
    out.string(workspace.detail);
    out.key("requests");
    out.number(workspace.http_count);
    out.key("skipped");
    out.number(workspace.skipped_count);
    out.key("encrypted");
    out.boolean(workspace.encrypted);
    out.end_object();
  }
  out.end_array();
}

void write_bruno(JsonWriter &out) {
  write_probe(out, detect_bruno_installation());
  const auto data = find_bruno_data_folder();
  out.key("data_folder");
  if (!data) {
    out.null();
    return;
  }
  out.string(data->string());
  // Indexed by the numeric value of the entry's kind, so the order and number of these texts must
  // follow the enum. A new kind needs its text here, or the index runs past the end.
  static constexpr const char *kinds[] = {"open collection", "bruno", "missing", "unusable"};
  out.key("collections");
  out.begin_array();
  for (const auto &entry : discover_bruno_collections(*data)) {
    out.begin_object();
    out.key("kind");
    out.string(kinds[static_cast<int>(entry.kind)]);
    out.key("name");
    out.string(entry.name);
    out.key("path");
    out.string(entry.path.string());
    out.key("detail");
    out.string(entry.detail);
    out.key("requests");
    out.number(entry.request_count);
    out.end_object();
  }
  out.end_array();
}

void write_insomnia(JsonWriter &out) {
  const auto scan = scan_insomnia_store();
  // The scan carries its install result as two separate fields, so they are put together as an
  // InstallProbe to share the writer.
  write_probe(out, {scan.installed, scan.install_note});
  out.key("data_folder");
  if (scan.data_folder)
    out.string(scan.data_folder->string());
  else
    out.null();
  // An error does not end the output here: the workspaces array follows in any case, possibly
  // empty, so both keys can appear together.
  if (scan.error) {
    out.key("error");
    out.string(*scan.error);
  }
  out.key("workspaces");
  out.begin_array();
  for (const auto &workspace : scan.workspaces) {
    out.begin_object();
    out.key("id");
    out.string(workspace.id);
    out.key("name");
    out.string(workspace.name);
    out.key("project");
    if (workspace.project)
      out.string(*workspace.project);
    else
      out.null();
    out.key("summary");
    out.string(workspace.summary);
    out.key("requests");
    out.number(workspace.request_count);
    out.key("skipped");
    out.number(workspace.skipped_count);
    out.end_object();
  }
  out.end_array();
}

void write_postman(JsonWriter &out) {
  const auto scan = discover_postman_items();
  write_probe(out, scan.installation);
  // Ordered like the enum of item kinds, whose value is the index below; the two must change
  // together.
  static constexpr const char *kinds[] = {"collection", "environment", "history", "backup"};
  out.key("items");
  out.begin_array();
  for (const auto &item : scan.items) {
    out.begin_object();
    out.key("kind");
    out.string(kinds[static_cast<int>(item.kind)]);
    out.key("id");
    out.string(item.id);
    out.key("name");
    out.string(item.name);
    out.key("detail");
    out.string(item.detail);
    out.key("count");
    out.number(item.count);
    out.end_object();
  }
  out.end_array();
}

int run_discover(probe::Args args) {
  // A missing or surplus argument gives an empty source, which matches no client and so ends in
  // the usage text.
  const std::string source = args.size() == 1 ? std::string(args[0]) : std::string();
  JsonWriter out;
  out.begin_object();
  out.key("source");
  out.string(source);
  if (source == "postman")
    write_postman(out);
  else if (source == "yaak")
    write_yaak(out);
  else if (source == "bruno")
    write_bruno(out);
  else if (source == "insomnia")
    write_insomnia(out);
  else {
    std::fprintf(stderr, "usage: discover postman|bruno|yaak|insomnia\n");
    return 2;
  }
  out.end_object();
  std::printf("%s\n", out.text().c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("discover",
                     "discover SOURCE      print what a scan of another client's data finds (JSON)",
                     run_discover);
