#include "domain/records/blank_rows.h"

namespace selvor {

// Its switches (enabled, secret, local) are no text: a row with only those set is still blank.
bool is_blank_row(const EnvVar &row) { return row.key.empty() && row.value.empty(); }

} // namespace selvor
