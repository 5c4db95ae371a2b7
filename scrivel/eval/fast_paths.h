#pragma once

#include "scrivel/eval/ir.h"

#include <span>

namespace scrivel {

struct CapturedEnvironment;

// Gives a freshly lowered node its own evaluator when its shape has one (a for loop: its
// number steps). Its children must be lowered already.
void choose_fast_path(Node &n);

// The most statements a loop body runs as number steps.
inline constexpr std::size_t max_number_steps = 8;

// A method call on a plain local with a few arguments (a.push(x), s.len()): the shape that
// local_method_call serves without the general chain walk.
inline bool is_local_method_chain(const ChainNode &c) {
  return c.links.size() == 1 && c.base->kind == NodeKind::Local &&
         c.links[0].kind == ChainLink::Kind::method && !c.links[0].optional &&
         c.links[0].method->args.size() <= 4;
}
// Evaluates such a chain (not an assignment's target); its operation is counted by the caller.
Flow local_method_call(Interp &in, const ChainNode *c, Dynamic &out);
// The same as a node's own evaluator, which counts the chain's operation, for such a chain.
FastFn local_method_path(const ChainNode &c);

// The statement `a.push(x);` of such a chain.
bool is_local_push_stmt(const Node &s);
// Passes next to end of a range loop whose body is that one statement s, var the loop's
// variable: each pass sets var and pushes as the statement would, while the push's plain road
// holds. True when the last pass is done; else next is the pass to run the general way.
bool push_passes(Interp &in, const Node *s, Dynamic &var, std::int64_t &next, std::int64_t end);

// The comparison a two-parameter function's body is when it is only `p op q` of its
// parameters (op <, <=, >, >=, == or !=, on the operator's road for two locals), lhs the
// parameter on its left; none otherwise.
BinOp parameter_comparison(const ScriptFunction &fn, std::uint8_t &lhs);

// A comparison of two integers read where they stand, counted as its evaluation; false when
// the operands are not both integers (nothing is counted then).
bool fast_compare(Interp &in, const BinOpNode *b, bool &result);

// A script function that a native calls back (a comparer, a mapper) where its environment, if
// any, is the running one: the ready arguments move straight into its frame; env names it in
// an error. Its body is not empty.
Flow call_back_plain(Interp &in, const ScriptFunction &fn, const CapturedEnvironment *env,
                     std::span<Dynamic> args, Position pos, Dynamic &out);

} // namespace scrivel
