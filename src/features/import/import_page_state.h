#pragma once

#include "features/import/import_scans.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

// What a source's list shows beside its scan's entries.
struct ImportListExtras {
  // The scan's one line about each entry ("3 requests • encryption enabled"), by position.
  std::vector<std::string> details;
  // An Insomnia workspace's kind ("Design document", "Global environments"), by position.
  std::vector<std::optional<std::string>> badges;
  // The entry kinds whose group is folded; kept across scans.
  std::set<std::uint8_t> collapsed;
};

// The import page's state beyond `app.import_scans` (Postman and Bruno), kept by the import
// service: Yaak's entries are kind 1 when encrypted, Yaak's and Insomnia's paths are their
// workspace ids.
struct ImportPageState {
  ImportScanState yaak;
  ImportScanState insomnia;
  bool insomnia_scanned = false;
  bool insomnia_data_found = false;
  // What stopped the last Insomnia scan from reading the data it found.
  std::optional<std::string> insomnia_error;
  // By source: 0 Postman, 1 Bruno, 2 Yaak, 3 Insomnia.
  std::array<ImportListExtras, 4> extras;
};

// The page state of the application's import service; none while another service stands in.
ImportPageState *import_page_state(SelvorApp &app);
const ImportPageState *import_page_state(const SelvorApp &app);

// A source's scan (0 Postman, 1 Bruno, 2 Yaak, 3 Insomnia).
ImportScanState &source_scan(SelvorApp &app, ImportPageState &page, std::uint8_t source);
const ImportScanState &source_scan(const SelvorApp &app, const ImportPageState &page,
                                   std::uint8_t source);

} // namespace selvor
