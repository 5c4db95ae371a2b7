#pragma once

#include "domain/records/variables.h"

#include <algorithm>
#include <vector>

namespace selvor {

// The row a list shows for its next entry (Tab out of the last cell adds one) until something
// is typed into it. No file holds such a row: writing it would be an edit nobody made.
bool is_blank_row(const EnvVar &row);

template <class Row> std::vector<Row> without_blank_rows(std::vector<Row> rows) {
  std::erase_if(rows, [](const Row &row) { return is_blank_row(row); });
  return rows;
}

} // namespace selvor
