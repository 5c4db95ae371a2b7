#pragma once

#include "script/translate/lowering/chai.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::bruno_script {

// Chains rooted at bru, req or res as the script API spells them; nothing for a chain the
// mapping does not know.
std::optional<std::string> map_bruno_chain(const std::vector<ChainSegment> &segments,
                                           bool bruno_mode);
std::optional<std::string> map_request_response_chain(std::string_view root,
                                                      const std::vector<ChainSegment> &segments);
// The rest of a chain after a mapped head (length becomes len()).
std::string append_segments(std::string head, const std::vector<ChainSegment> &segments);
// Whether the mapping of the first `count` segments is only the plain method call `text`.
bool chain_renders_as(const std::vector<ChainSegment> &segments, std::size_t count, bool bruno_mode,
                      const std::string &text);
std::vector<ChainSegment> call_segments(LoweringContext &ctx, NodeId call);
// bru.sendRequest(request[, callback]) with its arguments lowered.
std::string lower_send_request(LoweringContext &ctx, NodeId call,
                               const std::vector<std::string> &args);

} // namespace selvor::bruno_script
