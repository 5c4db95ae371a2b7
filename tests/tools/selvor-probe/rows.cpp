// selvor-probe rows bulk FILE | rows query TEXT | rows path URL NAME=VALUE...: the rows the
// key-value views make of a bulk text or a query, and the URL a path parameter row gives.
#include "domain/records/bulk_edit.h"
#include "domain/url/request_url.h"
#include "probe.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// ordered_json keeps the keys in the order written here; a plain json object would sort them by
// name.
void print_rows(const std::vector<selvor::KeyValue> &rows) {
  auto out = nlohmann::ordered_json::array();
  for (const auto &r : rows)
    out.push_back({{"key", r.key},
                   {"value", r.value},
                   {"description", r.description},
                   {"enabled", r.enabled}});
  std::cout << out.dump(2) << "\n";
}

int bulk(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: selvor-probe rows bulk FILE\n");
    return 2;
  }
  std::ifstream in{std::string(args[0]), std::ios::binary};
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", std::string(args[0]).c_str());
    return 1;
  }
  std::stringstream text;
  // Takes the whole file at once, line ends included, since it was opened as binary and splitting
  // it is left to bulk_text_to_rows.
  text << in.rdbuf();
  print_rows(selvor::bulk_text_to_rows(text.str()));
  return 0;
}

int query(probe::Args args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: selvor-probe rows query TEXT\n");
    return 2;
  }
  // The argument is the query text itself, not a file name, so there is no read that could fail
  // and only wrong usage gives a non-zero status.
  print_rows(selvor::query_pairs_to_rows(args[0]));
  return 0;
}

int path(probe::Args args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: selvor-probe rows path URL NAME=VALUE...\n");
    return 2;
  }
  std::vector<selvor::KeyValue> rows;
  // Starts at 1 because args[0] is the URL. With a URL alone, rows stays empty.
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Splits at the first "=" only: "id=a=b" gives the key "id" and the value "a=b". Without any
    // "=", find gives npos, so substr takes the whole argument as the key and the value stays
    // empty.
    auto eq = args[i].find('=');
    selvor::KeyValue row;
    row.key = std::string(args[i].substr(0, eq));
    if (eq != std::string_view::npos)
      row.value = std::string(args[i].substr(eq + 1));
    rows.push_back(std::move(row));
  }
  std::cout << selvor::apply_path_params(args[0], rows) << "\n";
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("rows bulk", "rows bulk FILE          the key-value rows of a bulk-edit text",
                     bulk);
SELVOR_PROBE_COMMAND("rows query", "rows query TEXT         the parameter rows of a URL query",
                     query);
SELVOR_PROBE_COMMAND("rows path",
                     "rows path URL NAME=VALUE...  the URL with its path parameters filled", path);
