/*
 * Answers blank text before looking for a measurer, so a blank script counts 0 even when none is
 * given.
 */
#include "domain/import/script_measure.h"

#include "domain/text/blank.h"

namespace selvor::importing {

ScriptMeasure measure_script(const ScriptMeasurer &measurer, ScriptSyntax syntax,
                             std::string_view text) {
  if (is_blank(text))
    return {};
  if (!measurer)
    return {1, 0, {}};
  return measurer(syntax, text);
}

} // namespace selvor::importing
