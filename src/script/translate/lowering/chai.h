#pragma once

#include "script/translate/lowering/lowering_context.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::bruno_script {

// One step of a flattened member and call chain: a name (a computed step reads "[index]"), or
// a call with its lowered arguments.
struct ChainSegment {
  bool call = false;
  std::string name;
  std::vector<std::string> args;
};

// Member segments (no calls) read after `head` the JavaScript way: js_read of their keys, and
// js_length for "length".
std::string read_segments(std::string head, const ChainSegment *first, const ChainSegment *last);

// expect(x).to.be.a(k) gives the call expect(x), the names to and be, the call a(k).
std::vector<ChainSegment> flatten_call_chain(LoweringContext &ctx, NodeId id);
// The same, with regular-expression arguments in their marked form.
std::vector<ChainSegment> flatten_call_chain_patterns(LoweringContext &ctx, NodeId id);

// The chai_expect form of a chain; nothing, with a diagnostic, when it has none.
std::optional<std::string> render_chai_chain(LoweringContext &ctx,
                                             std::vector<ChainSegment> segments, NodeId node);

// assert.m(subject, values..., message?) as an expect chain; nothing when the method or the
// number of arguments does not fit.
// require("chai") as a value: expect, and assert's members as functions of their arguments.
std::string chai_object_value();
std::optional<std::string> lower_chai_assert_call(std::string_view method,
                                                  const std::vector<std::string> &args);

// An expect chain used as a statement; nothing when the chain has no translation (a
// diagnostic is recorded).
std::optional<std::string> render_chai_statement(LoweringContext &ctx, NodeId id);

// An expect chain as a statement or arrow body: its translation, or a throw that fails the
// test with the chain's text.
std::string lower_assertion_statement(LoweringContext &ctx, NodeId id);

} // namespace selvor::bruno_script
