#pragma once

#include "domain/records/request.h"
#include "input/field_id.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::input {

// The key-value table shown as one text; stored as a byte on the root object.
enum class BulkTable : std::uint8_t { parameters = 0, headers = 1, form_fields = 2, none = 3 };

// "parameters", "headers" or "fields"; empty for none.
std::string_view bulk_table_name(BulkTable table);

// The texts that fields show in place of request values, with the table in bulk edit.
struct DerivedTexts {
  BulkTable table = BulkTable::none;
  std::string bulk_text;
  std::string max_redirects_text;
  std::string timeout_text;
};

// The rows of `table` in `request`; none for BulkTable::none.
const std::vector<KeyValue> &bulk_table_rows(const RequestState &request, BulkTable table);

// What the caller does to focus and status after a toggle.
struct BulkToggleOutcome {
  bool focus_bulk_field = false; // focus the BulkEdit field
  bool drop_focus = false;       // the BulkEdit field lost its text: no field keeps focus
  std::string status;            // non-empty: the new status message, error mark cleared
};

// Switches `table` into bulk edit (or out of it when it is the active one). `request` is the
// active tab's request, or a default one when no tab is active.
BulkToggleOutcome toggle_bulk_edit(DerivedTexts &texts, BulkTable table,
                                   const RequestState &request, FieldId focused);

// The per-frame step: fields that are not being typed into follow the active request.
void sync_derived_inputs(DerivedTexts &texts, const RequestState &request, FieldId focused);

} // namespace selvor::input
