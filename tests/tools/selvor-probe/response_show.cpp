/*
 * Shows a file as the response body of a request tab and prints what the body view would hold. The
 * file becomes a response record in a headless app, where folds and search run through the same
 * panel functions that act on a tab. The rows are read back only after those steps, because they
 * decide what is visible. Output is either the copied text alone, or the language, row counts,
 * chosen rows, search counter and status.
 */
#include "probe.h"

#include "app/selvor_app.h"
#include "domain/response/json_pretty.h"
#include "domain/response/response_language.h"
#include "features/request/panels/response_body_ops.h"
#include "gui/testing/test_app.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char *usage =
    "usage: selvor-probe response show FILE [--content-type T] [--fold N]... [--search Q "
    "[--case] [--word] [--next K]] [--rows A:B] [--copy-visible]\n";

// Rows are counted from 1 here, in folds as well as in first and last, and last is included. next
// is how many times the search steps forward.
struct ShowArgs {
  std::string file, content_type, query;
  std::vector<std::size_t> folds;
  bool case_sensitive = false, whole_word = false, copy_visible = false;
  std::size_t next = 0;
  std::size_t first = 1, last = 20;
};

// Gives nullopt, which the caller answers with the usage text, for an unknown option, an option
// without its value, a second file name or no file at all.
std::optional<ShowArgs> parse(probe::Args args) {
  ShowArgs a;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Moves i on to the value it returns, so the loop doesn't read that value as an argument of
    // its own.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size())
        return std::nullopt;
      return std::string(args[++i]);
    };
    if (arg == "--content-type" || arg == "--search" || arg == "--fold" || arg == "--next" ||
        arg == "--rows") {
      auto v = value();
      if (!v)
        return std::nullopt;
      // A "--fold" of "0" misses its own branch, ends in the row range test and fails there, as
      // rows start at 1.
      if (arg == "--content-type")
        a.content_type = *v;
      else if (arg == "--search")
        a.query = *v;
      else if (arg == "--fold" && std::stoul(*v) > 0)
        a.folds.push_back(std::stoul(*v));
      else if (arg == "--next")
        a.next = std::stoul(*v);
      else if (std::sscanf(v->c_str(), "%zu:%zu", &a.first, &a.last) != 2 || a.first == 0)
        return std::nullopt;
    } else if (arg == "--case") {
      a.case_sensitive = true;
    } else if (arg == "--word") {
      a.whole_word = true;
    } else if (arg == "--copy-visible") {
      a.copy_visible = true;
    } else if (a.file.empty() && !arg.starts_with("--")) {
      a.file = std::string(arg);
    } else {
      return std::nullopt;
    }
  }
  if (a.file.empty())
    return std::nullopt;
  return a;
}

int run_response_show(probe::Args raw) {
  auto parsed = parse(raw);
  if (!parsed) {
    std::fputs(usage, stderr);
    return 2;
  }
  const ShowArgs &a = *parsed;
  std::ifstream in(a.file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Couldn't read %s\n", a.file.c_str());
    return 1;
  }
  selvor::ResponseRecord r;
  r.body = std::string(std::istreambuf_iterator<char>(in), {});
  r.status = 200;
  r.status_text = "OK";
  r.size_bytes = r.body.size();
  if (!a.content_type.empty())
    r.headers.push_back({"Content-Type", a.content_type});
  selvor::format_response_body(r);
  // A large JSON body shows its formatted text once the background formatting is done.
  if (!r.display && r.body.size() > selvor::max_formatted_body_bytes)
    if (auto pretty = selvor::pretty_print_json(r.body)) {
      // Indexed before the text is moved into the display pointer on the next line; afterwards
      // *pretty would no longer hold it.
      auto index = selvor::index_body_text(*pretty);
      r.display = std::make_shared<const std::string>(std::move(*pretty));
      r.row_starts = std::move(index.row_starts);
      r.folds = std::move(index.folds);
    }

  gui::TestApp test;
  selvor::SelvorApp app;
  selvor::shell::RequestTab tab;
  // The active tab is found by id, so this must equal active_request_tab_id below.
  tab.id = "request-tab-1";
  tab.last_response = std::move(r);
  app.shell.tabs.request_tabs.push_back(std::move(tab));
  app.shell.tabs.active_request_tab_id = "request-tab-1";
  // Refers into the tab list, so no tab may be added from here on. text in turn may point into
  // this record.
  const selvor::ResponseRecord &rec = *app.shell.tabs.request_tabs[0].last_response;
  const std::string_view text = selvor::shown_response_text(rec);

  // The command line counts rows from 1, the panel from 0: "--fold 3" toggles row index 2.
  for (std::size_t n : a.folds)
    selvor::panels::toggle_response_fold(app, n - 1);
  if (!a.query.empty()) {
    // The options and the query are put in the app's state first, since the refresh is given no
    // query of its own.
    app.panels.response_search_open = true;
    app.panels.response_search_case_sensitive = a.case_sensitive;
    app.panels.response_search_whole_word = a.whole_word;
    app.shell.field_texts[selvor::FieldKind::ResponseSearch] = a.query;
    // A large body is searched in the background, as in the window: wait for it to land.
    selvor::panels::refresh_response_search(app, test.app(), {});
    test.run_until_parked();
    // Each step searches on from where the last one stopped and reveals the row it found; a step
    // without a match reveals nothing.
    for (std::size_t k = 0; k < a.next; ++k)
      if (auto row = selvor::panels::search_response_body(app, false))
        selvor::panels::reveal_response_line(app, *row);
  }
  // Taken after folding and searching, as both can change which rows are visible.
  auto visible = selvor::panels::visible_response_rows(app);
  // Prints the copied text alone and returns, so "--rows" has no effect together with this option.
  if (a.copy_visible) {
    selvor::panels::copy_visible_response_rows(app, test.app());
    auto clip = test.platform().read_from_clipboard();
    std::string copied = clip ? clip->text() : std::string();
    std::fwrite(copied.data(), 1, copied.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  std::printf("language: %s\n", std::string(selvor::response_language_name(
                                                selvor::response_language_for(rec.headers, text)))
                                    .c_str());
  std::printf("rows: %zu (visible %zu)\n", rec.row_starts.size(), visible->size());
  const auto &folded = app.shell.focus.collapsed_response_folds;
  // k counts visible rows, not rows of the body. If rows 2 to 4 are folded away, k = 1 gives row
  // index 4, printed as 5. A range past the end stops at the last visible row.
  for (std::size_t k = a.first - 1; k < a.last && k < visible->size(); ++k) {
    const std::size_t row = visible->row_at(k);
    std::string line(selvor::row_text(text, rec.row_starts, row));
    // Only a collapsed row gets the summary of what its fold hides.
    if (folded.contains(row))
      if (const auto *f = selvor::fold_starting_at(rec.folds, row))
        line += selvor::fold_summary(*f);
    std::printf("%zu\t%s\n", row + 1, line.c_str());
  }
  if (!a.query.empty()) {
    auto matches = selvor::panels::response_search_matches(app);
    std::string counter = "0/0";
    if (!matches->empty()) {
      // Counted from 0, so match 2 of 7 is index 1 and prints "2/7". With matches but none
      // selected the counter says 1, and without matches it stays "0/0".
      auto current = selvor::current_match_index(
          *matches, selvor::panels::active_response_selection(app), text);
      counter = std::to_string(current ? *current + 1 : 1) + "/" + std::to_string(matches->size());
    }
    std::printf("counter: %s\n", counter.c_str());
  }
  if (!app.status_message.empty())
    std::printf("status: %s\n", app.status_message.c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("response show",
                     "response show FILE [--content-type T] [--fold N]... [--search Q [--case] "
                     "[--word] [--next K]] [--rows A:B] [--copy-visible]   the response body "
                     "view's rows, folds, search counter and Copy Visible text",
                     run_response_show);
