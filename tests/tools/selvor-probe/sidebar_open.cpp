/*
 * Opens a copy of a folder in an app object and prints the status line and sidebar rows as text.
 * Working on a temporary copy keeps the app away from the folder that was named. The services must
 * be in place before the folder is opened, and the search text before the rows are read.
 */
#include "probe.h"
#include "sidebar_walkthrough.h"

#include "app/selvor_app.h"
#include "features/sidebar/sidebar_rows.h"
#include "support/idle_services.h"

#include <cstdio>
#include <string>

namespace {

int run_sidebar_open(probe::Args args) {
  std::string dir, query;
  bool expand_all = false;
  // A second folder, an unknown option or an --expand without "all" clears dir and ends the loop,
  // so the usage check below catches them all.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--query" && i + 1 < args.size())
      query = std::string(args[++i]);
    else if (args[i] == "--expand" && i + 1 < args.size() && args[i + 1] == "all")
      expand_all = (++i, true);
    else if (dir.empty() && !args[i].starts_with("--"))
      dir = std::string(args[i]);
    else
      dir.clear(), i = args.size();
  }
  if (dir.empty()) {
    std::fputs("usage: selvor-probe sidebar open DIR [--query TEXT] [--expand all]\n", stderr);
    return 2;
  }
  auto copy = probe::copy_to_temporary_folder(dir);
  if (!copy) {
    std::fprintf(stderr, "%s\n", copy.error().message.c_str());
    return 1;
  }
  selvor::SelvorApp app;
  app.services = selvor::default_app_services();
  // The idle storage replaces the default one before the app opens anything.
  app.services.storage = std::make_shared<selvor::IdleCollectionStorage>();
  probe::open_folder_with_every_candidate(app, copy->path, expand_all);
  std::printf("%s%s\n", app.status_is_error ? "error: " : "", app.status_message.c_str());
  app.shell.field_texts[selvor::FieldKind::SidebarSearch] = query;
  for (const auto &line : probe::sidebar_row_lines(app))
    std::printf("%s\n", line.c_str());
  // Rows are printed even when opening failed; the status then sets exit code 1.
  return app.status_is_error ? 1 : 0;
}

} // namespace

SELVOR_PROBE_COMMAND("sidebar open",
                     "sidebar open DIR [--query TEXT] [--expand all]   open a copy of DIR as "
                     "linked collections; the status line, then the sidebar rows",
                     run_sidebar_open);
