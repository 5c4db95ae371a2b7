#pragma once
// INTERIM: folded into text_matches.h before the last commit.
#include "domain/response/text_matches.h"

namespace selvor {

std::vector<TextMatch> find_text_matches(std::string_view text, std::string_view query,
                                         MatchOptions options, std::size_t from, std::size_t to);

} // namespace selvor
