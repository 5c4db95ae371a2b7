/*
 * Copies the text while replacing date and current-time placeholders by their name and value;
 * `copied` marks how far the source has been taken over, which relies on spans in ascending order
 * without overlap.
 */
#include "input/template_preview.h"

#include "domain/template/template.h"
#include "domain/text/blank.h"

namespace selvor::input {

std::string template_date_preview(std::string_view text, const CapturedTime &now,
                                  const VariableContext &context) {
  std::string out;
  std::size_t copied = 0;
  for (const TemplateSpan &span : find_template_spans(text)) {
    out.append(text.substr(copied, span.start - copied));
    copied = span.end;
    const std::string_view whole = text.substr(span.start, span.end - span.start);
    // The length test keeps size() - 4 from wrapping around on a span too short for both brace
    // pairs.
    const std::string_view inner =
        whole.size() >= 4 ? whole.substr(2, whole.size() - 4) : std::string_view();
    const PlaceholderKind kind = parse_placeholder(inner).kind;
    std::optional<std::string> value;
    if (kind == PlaceholderKind::Date || kind == PlaceholderKind::Now)
      value = expand_placeholder(inner, now, context);
    // Other kinds and failed expansions keep their exact spelling.
    if (!value) {
      out.append(whole);
      continue;
    }
    out += "{{";
    out += trim_unicode(inner.substr(0, inner.find(':')));
    out += ':';
    out += *value;
    out += "}}";
  }
  out.append(text.substr(copied));
  return out;
}

} // namespace selvor::input
