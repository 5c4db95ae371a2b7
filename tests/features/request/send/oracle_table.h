#pragma once

// The script tables checked against another client's runner (newman, bru): a folder of
// requests to httpbin and, per case, the rows the oracle reported (expected/NAME.out, or
// NAME.selvor.out where Selvor differs on purpose).
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// The case names of a table: the stems of expected/*.out.
std::vector<std::string> oracle_case_names(const std::filesystem::path &table);

// Sends one case of the table's collection folder against the shared httpbin and gives its
// rows ("PASS name", "FAIL name: message", "SKIP name"); the expected rows go to `expected`.
std::vector<std::string> oracle_case_rows(const std::filesystem::path &table,
                                          const std::string &folder, const std::string &name,
                                          std::vector<std::string> &expected);

// Sends one request of a collection folder with an environment of it and gives its rows as
// above.
std::vector<std::string> collection_rows(const std::filesystem::path &folder,
                                         const std::string &environment,
                                         const std::string &item_id);

} // namespace support
