#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::url {

using FormPair = std::pair<std::string, std::string>;

// application/x-www-form-urlencoded parsing: "&"-separated pairs, "+" as space, percent
// escapes decoded, invalid UTF-8 replaced with U+FFFD. Empty pieces are skipped.
std::vector<FormPair> parse_form_urlencoded(std::string_view text);

// The byte serializer: letters, digits and "*-._" kept, space as "+", the rest "%XX".
std::string form_urlencode(std::string_view text);
void form_urlencode_append(std::string &out, std::string_view text);

// Pairs as "k=v" joined by "&", both sides encoded.
std::string serialize_form_urlencoded(const std::vector<FormPair> &pairs);

} // namespace selvor::url
