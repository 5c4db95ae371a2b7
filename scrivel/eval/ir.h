#pragma once

// The evaluator's own tree. The syntax tree is lowered into it once per compile: variables
// become frame slots, operators get their fast paths and calls carry inline caches.

#include "scrivel/ast/position.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/script_map.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace scrivel {

struct ScriptFunction;
struct ResolvedFn;

enum class NodeKind : std::uint8_t {
  // expressions
  Const,
  Closure,
  Local,
  Named,
  Qualified,
  This,
  Interpolated,
  ArrayLit,
  MapLit,
  And,
  Or,
  Coalesce,
  BlockExpr,
  Call,
  BinOp,
  Unary,
  Chain,
  Unsupported,
  // statements
  Noop,
  ExprStmt,
  If,
  Switch,
  While,
  Do,
  For,
  Let,
  Assign,
  Block,
  Try,
  Break,
  Return,
  Import,
  Export,
  Share,
};

class Interp;
struct Node;

// How evaluation of a node ended. Loops consume break_loop and continue_loop, calls consume
// return_value; the carried value is in Interp::flow_value, an error in Interp::error.
enum class Flow : std::uint8_t { normal, break_loop, continue_loop, return_value, error };

// Hands anything but a normal end on to the caller.
#define TRY_FLOW(x)                                                                                \
  do {                                                                                             \
    ::scrivel::Flow f_ = (x);                                                                      \
    if (f_ != ::scrivel::Flow::normal)                                                             \
      return f_;                                                                                   \
  } while (0)

// A node's own evaluator for the shapes that dominate real scripts; it takes the general path
// itself whenever its assumptions do not hold.
using FastFn = Flow (*)(Interp &in, const Node *n, Dynamic &out);

struct Node {
  NodeKind kind;
  Position pos;
  FastFn fast = nullptr;
  explicit Node(NodeKind k, Position p) : kind(k), pos(p) {}
  virtual ~Node() = default;
};
using NodeP = std::unique_ptr<Node>;
using NodeList = std::vector<NodeP>;

// Binary operators with a built-in form; none marks a call that only resolution can serve.
enum class BinOp : std::uint8_t {
  none,
  add,
  sub,
  mul,
  div,
  mod,
  pow,
  shl,
  shr,
  band,
  bor,
  bxor,
  range,
  range_incl,
  eq,
  ne,
  lt,
  gt,
  le,
  ge,
  // compound forms
  add_assign,
  sub_assign,
  mul_assign,
  div_assign,
  mod_assign,
  pow_assign,
  shl_assign,
  shr_assign,
  and_assign,
  or_assign,
  xor_assign,
};

struct ConstNode : Node {
  Dynamic value;
  ConstNode(Dynamic v, Position p) : Node(NodeKind::Const, p), value(std::move(v)) {}
};

// An anonymous function value: gets the environment of the place where it is evaluated.
struct ClosureNode : Node {
  Dynamic value;
  ClosureNode(Dynamic v, Position p) : Node(NodeKind::Closure, p), value(std::move(v)) {}
};

struct LocalNode : Node {
  std::uint32_t offset;
  ImmutableString name;
  LocalNode(std::uint32_t o, ImmutableString n, Position p)
      : Node(NodeKind::Local, p), offset(o), name(std::move(n)) {}
};

struct NamedNode : Node {
  ImmutableString name;
  NamedNode(ImmutableString n, Position p) : Node(NodeKind::Named, p), name(std::move(n)) {}
};

struct QualifiedNode : Node {
  std::vector<ImmutableString> path;
  Position path_pos;
  std::size_t import_index = 0;
  ImmutableString name;
  std::uint64_t hash = 0;
  QualifiedNode(Position p) : Node(NodeKind::Qualified, p) {}
};

struct ListNode : Node {
  NodeList items;
  // Interpolated: where each part reports a text too long and calls to_string (its ${ brace).
  std::vector<Position> part_pos;
  ListNode(NodeKind k, Position p) : Node(k, p) {}
};

struct MapLitNode : Node {
  ScriptMap templ;
  std::vector<std::pair<ImmutableString, NodeP>> entries;
  MapLitNode(Position p) : Node(NodeKind::MapLit, p) {}
};

struct BlockNode : Node {
  NodeList stmts;
  // The statements' own evaluators in order, when every statement has one: a pass needs no
  // look at the nodes themselves.
  std::vector<std::pair<FastFn, const Node *>> direct;
  bool rewind = true;
  // Adds variables or imports that the block must take back when it ends.
  bool declares = true;
  BlockNode(NodeKind k, Position p) : Node(k, p) {}
};

// Inline cache of one call site. The function is owned by a module the run holds while the
// version (unique across the process) is current, so a plain pointer serves; a shared one
// would make a recursive function own itself.
struct CallCache {
  std::uint64_t version = 0;
  TypeId types[4] = {};
  std::uint8_t ntypes = 0xff;
  const ResolvedFn *fn = nullptr;
};

struct CallNode : Node {
  std::vector<ImmutableString> ns;
  Position ns_pos;
  std::size_t import_index = 0;
  ImmutableString name;
  bool has_script_hash = false;
  std::uint64_t script_hash = 0;
  std::uint64_t native_hash = 0;
  NodeList args;
  bool capture_parent_scope = false;
  bool is_operator = false;
  // Fn, call, curry, is_shared, is_def_fn, is_def_var or eval: special when written directly.
  bool maybe_keyword = false;
  // For operator calls: the token's built-in form.
  BinOp op = BinOp::none;
  mutable CallCache cache;
  // The cached function when it is a script function that runs without environment, for the
  // version it was found in.
  mutable const ScriptFunction *plain = nullptr;
  mutable std::uint64_t plain_version = 0;
  // The plain function's body when it is one statement with its own evaluator (nothing
  // declared): the call runs that evaluator without looking at the block.
  mutable FastFn plain_entry = nullptr;
  mutable const Node *plain_stmt = nullptr;
  // The first argument is local + k or local - k (f(n - 1)): its slot and addend kept here,
  // so that a direct call reads them without the argument's node.
  bool arg0_local_add = false;
  std::uint32_t arg0_offset = 0;
  std::int64_t arg0_addend = 0;
  // The plain function is `if param cmp k { ... } else { ... }` on its one parameter: the
  // call finds the branch from its argument. One that gives the parameter back (leaf_then,
  // leaf_else: a recursion's last step) needs no frame; one that is a value statement is
  // entered directly. None: not that shape.
  mutable BinOp leaf_op = BinOp::none;
  mutable bool leaf_then = false, leaf_else = false;
  mutable std::int64_t leaf_value = 0;
  mutable const Node *leaf_then_stmt = nullptr, *leaf_else_stmt = nullptr;
  CallNode(Position p) : Node(NodeKind::Call, p) {}
};

struct BinOpNode : Node {
  BinOp op;
  // A comparison of locals and number constants: conditions test it without making a bool.
  bool number_compare = false;
  // A local and an integer constant: callers may take the integer form in place, with the
  // local's slot and the constant kept here.
  bool local_int = false;
  std::uint32_t local_offset = 0;
  std::int64_t int_value = 0;
  // local + k or local - k: the same as local + addend (addend -k), one overflow test.
  bool local_add = false;
  std::int64_t addend = 0;
  NodeP lhs, rhs;
  // The general call when no built-in form serves the operands.
  std::unique_ptr<CallNode> call;
  BinOpNode(BinOp o, Position p) : Node(NodeKind::BinOp, p), op(o) {}
};

struct UnaryNode : Node {
  bool negate; // else logical not
  NodeP operand;
  std::unique_ptr<CallNode> call;
  UnaryNode(bool neg, Position p) : Node(NodeKind::Unary, p), negate(neg) {}
};

struct ChainLink {
  enum class Kind : std::uint8_t { property, method, index } kind;
  bool optional = false;
  Position pos;
  ImmutableString name; // property or method name
  ImmutableString getter, setter;
  // The getter's call hash; none (0) where the link was made without one.
  std::uint64_t getter_hash = 0;
  std::unique_ptr<CallNode> method; // method call: name, hashes, args
  NodeP index;
};

struct ChainNode : Node {
  NodeP base;
  std::vector<ChainLink> links;
  ChainNode(Position p) : Node(NodeKind::Chain, p) {}
};

struct IfNode : Node {
  NodeP cond;
  std::unique_ptr<BlockNode> then_block, else_block;
  // A branch that is one expression statement and declares nothing: that statement (set
  // with the fast path), so that taking the branch needs no look at its block.
  const Node *then_value_stmt = nullptr, *else_value_stmt = nullptr;
  // Such a statement's value when it is a local variable.
  const Node *then_local = nullptr, *else_local = nullptr;
  IfNode(Position p) : Node(NodeKind::If, p) {}
};

struct SwitchArm {
  NodeP cond; // null: always
  bool cond_false = false;
  NodeP value;
};
struct SwitchRangeArm {
  std::int64_t start, end;
  bool inclusive;
  std::size_t arm;
};
struct SwitchNode : Node {
  NodeP subject;
  std::vector<SwitchArm> arms;
  std::vector<std::pair<std::uint64_t, std::vector<std::size_t>>> cases;
  std::vector<SwitchRangeArm> ranges;
  std::int64_t def_case = -1;
  SwitchNode(Position p) : Node(NodeKind::Switch, p) {}
};

struct LoopNode : Node {
  NodeP cond; // null: endless
  std::unique_ptr<BlockNode> body;
  bool until = false;
  Position body_pos;
  LoopNode(NodeKind k, Position p) : Node(k, p) {}
};

// A statement `local op= number constant` (i += 1, f *= 0.5), or `local op= local` on integers
// (s += v), that a loop runs in place while the locals hold numbers of the step's kind.
struct NumberStep {
  enum class Op : std::uint8_t {
    int_add,
    int_sub,
    int_mul,
    float_add,
    float_sub,
    float_mul,
    float_div
  };
  Op op;
  bool from_local = false; // the integer is the local at source
  std::uint32_t offset = 0;
  std::uint32_t source = 0;
  std::int64_t int_value = 0;
  double float_value = 0;
};

struct ForNode : Node {
  ImmutableString var, counter;
  Position var_pos;
  NodeP iterable;
  // Where the iterable's text starts (`c` of `c.n`), which a non-iterable value is blamed on.
  Position iterable_start;
  std::unique_ptr<BlockNode> body;
  // The body's statements, when each of them is a number step (at most a few).
  std::vector<NumberStep> steps;
  std::uint32_t steps_top = 0; // the highest offset a step reads or writes, plus one
  // The body is one statement `a.push(x);` on a local array (push_passes).
  bool push_step = false;
  ForNode(Position p) : Node(NodeKind::For, p) {}
};

struct LetNode : Node {
  ImmutableString name;
  NodeP init;
  bool constant = false;
  bool exported = false;
  bool top_level = false;
  LetNode(Position p) : Node(NodeKind::Let, p) {}
};

// Assignment: to a variable (Local, Named, Qualified, This) or through a chain.
struct AssignNode : Node {
  NodeP target;
  NodeP value;
  BinOp op = BinOp::none;   // none: plain "="
  ImmutableString op_name;  // "+=" ...
  ImmutableString bin_name; // "+" ...
  // For a local target and a number constant: the slot and the number kept here, so that
  // the common forms read one node.
  std::uint32_t target_offset = 0;
  Dynamic number;
  AssignNode(Position p) : Node(NodeKind::Assign, p) {}
};

struct TryNode : Node {
  std::unique_ptr<BlockNode> body, handler;
  ImmutableString var;
  Position var_pos;
  TryNode(Position p) : Node(NodeKind::Try, p) {}
};

struct JumpNode : Node {
  NodeP value;
  bool flag; // Break: break (else continue); Return: throw (else return)
  JumpNode(NodeKind k, bool f, Position p) : Node(k, p), flag(f) {}
};

struct ImportNode : Node {
  NodeP path;
  ImmutableString alias;
  ImportNode(Position p) : Node(NodeKind::Import, p) {}
};

struct ExportNode : Node {
  ImmutableString name, alias;
  Position name_pos;
  ExportNode(Position p) : Node(NodeKind::Export, p) {}
};

struct ShareNode : Node {
  std::vector<std::pair<ImmutableString, Position>> names;
  ShareNode(Position p) : Node(NodeKind::Share, p) {}
};

// What the evaluator cannot run by itself: a custom syntax (run through the engine's
// registration of its keyword, which may be missing) or a malformed expression.
struct UnsupportedNode : Node {
  std::string what;
  std::vector<std::string> tokens;
  bool custom = false;
  std::vector<NodeP> inputs;
  std::shared_ptr<const Dynamic> state;
  UnsupportedNode(std::string w, Position p) : Node(NodeKind::Unsupported, p), what(std::move(w)) {}
};

} // namespace scrivel
