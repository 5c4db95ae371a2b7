/*
 * Walks a syntax tree depth first and tells the caller, for each node, whether it sits where a
 * name is bound, assigned or read. An explicit stack replaces recursion, so deep nesting does not
 * consume the call stack. children_of decides which children a node has and their slots, while
 * walk_tree turns that into paired enter and leave calls.
 */
#include "domain/import/postman_script/tree_walk.h"

#include <ranges>
#include <vector>

namespace selvor::postman_script {
namespace {

using js::JsKind;
using js::JsNode;
using js::kNoNode;
using Id = std::uint32_t;

struct Frame {
  Id id;
  Slot slot;
  // True for the second visit of a node, made after its whole subtree is done.
  bool leaving;
};

// The children of a node with the slot each sits in, in source order.
struct Children {
  std::vector<std::pair<Id, Slot>> items;
  // Absent children are dropped here, so child ids on the stack always name a real node. Roots do
  // not pass through this check and must be valid already.
  void add(Id id, Slot slot) {
    if (id != kNoNode)
      items.emplace_back(id, slot);
  }
  void add_all(std::span<const Id> ids, Slot slot) {
    for (Id id : ids)
      add(id, slot);
  }
};

void children_of(const js::JsTree &tree, Id id, Slot slot, Children &out) {
  const JsNode &n = tree.node(id);
  const auto list = tree.list(n);
  const bool computed = n.has(js::flag::computed);
  // Inside a pattern the names keep the pattern's slot.
  const Slot inner = slot;
  switch (n.kind) {
  case JsKind::Identifier:
  case JsKind::PrivateIdentifier:
  case JsKind::StringLiteral:
  case JsKind::NumberLiteral:
  case JsKind::BigIntLiteral:
  case JsKind::BooleanLiteral:
  case JsKind::NullLiteral:
  case JsKind::RegExpLiteral:
  case JsKind::TemplateElement:
  case JsKind::Elision:
  case JsKind::ThisExpression:
  case JsKind::Super:
  case JsKind::MetaProperty:
  case JsKind::EmptyStatement:
  case JsKind::DebuggerStatement:
  case JsKind::BreakStatement:
  case JsKind::ContinueStatement:
  case JsKind::ImportDeclaration:
  case JsKind::Unsupported:
    // Nothing below these nodes is reported; an import is entered as a single node, without its
    // names.
    break;
  case JsKind::VariableDeclarator:
    out.add(n.a, Slot::binding);
    out.add(n.b, Slot::value);
    break;
  case JsKind::FunctionDeclaration:
  case JsKind::FunctionExpression:
  case JsKind::ArrowFunctionExpression:
    out.add(n.a, Slot::binding);
    out.add_all(list, Slot::binding);
    out.add(n.b, Slot::value);
    break;
  case JsKind::ClassDeclaration:
  case JsKind::ClassExpression:
    out.add(n.a, Slot::binding);
    out.add(n.b, Slot::value);
    out.add(n.c, Slot::value);
    break;
  case JsKind::MethodDefinition:
  case JsKind::PropertyDefinition:
    // A plain key is a label, not a variable reference, so only a computed key is visited.
    if (computed)
      out.add(n.a, Slot::value);
    out.add(n.b, Slot::value);
    break;
  case JsKind::Property:
    if (computed)
      out.add(n.a, Slot::value);
    out.add(n.b, inner);
    break;
  case JsKind::CatchClause:
    out.add(n.a, Slot::binding);
    out.add(n.b, Slot::value);
    break;
  case JsKind::LabeledStatement:
    out.add(n.b, Slot::value);
    break;
  case JsKind::MemberExpression:
    out.add(n.a, Slot::value);
    if (computed)
      out.add(n.b, Slot::value);
    break;
  case JsKind::AssignmentExpression:
    // The slot applies to the target node itself. In `obj.x = 1` the member expression is
    // assigned, but obj beneath it is a value because it is merely read.
    out.add(n.a, Slot::assigned);
    out.add(n.b, Slot::value);
    break;
  case JsKind::UpdateExpression:
    out.add(n.a, Slot::assigned);
    break;
  case JsKind::AssignmentPattern:
    out.add(n.a, inner);
    out.add(n.b, Slot::value);
    break;
  case JsKind::ObjectPattern:
  case JsKind::ArrayPattern:
  case JsKind::RestElement:
    out.add(n.a, inner);
    out.add_all(list, inner);
    break;
  case JsKind::ForInStatement:
  case JsKind::ForOfStatement:
    // For `for (x of xs)` x arrives as assigned. With `for (const x of xs)` the declaration takes
    // that slot, and x below its declarator is a binding.
    out.add(n.a, Slot::assigned);
    out.add(n.b, Slot::value);
    out.add(n.d, Slot::value);
    break;
  case JsKind::CallExpression:
  case JsKind::NewExpression:
  case JsKind::SwitchStatement:
  case JsKind::SwitchCase:
    out.add(n.a, Slot::value);
    out.add_all(list, Slot::value);
    break;
  default:
    // Statements and expressions whose every child is read: slots in order, then the list.
    out.add(n.a, Slot::value);
    out.add(n.b, Slot::value);
    out.add(n.c, Slot::value);
    out.add(n.d, Slot::value);
    out.add_all(list, Slot::value);
    break;
  }
}

} // namespace

// Either hook may be empty. When enter returns false, the subtree is skipped and leave is not
// called for that node.
void walk_tree(const js::JsTree &tree, std::span<const Id> roots, const WalkHooks &hooks) {
  std::vector<Frame> stack;
  for (const Id root : std::views::reverse(roots))
    stack.push_back({root, Slot::value, false});
  Children children;
  while (!stack.empty()) {
    // Copied, not referenced, because the pushes below can reallocate the stack.
    const Frame frame = stack.back();
    stack.pop_back();
    if (frame.leaving) {
      if (hooks.leave)
        hooks.leave(frame.id);
      continue;
    }
    if (hooks.enter && !hooks.enter(frame.id, frame.slot))
      continue;
    // Pushed beneath the children, so it surfaces only after all of them. A node A with children c
    // and d gives enter A, enter c, leave c, enter d, leave d, leave A.
    stack.push_back({frame.id, frame.slot, true});
    children.items.clear();
    children_of(tree, frame.id, frame.slot, children);
    // The stack is last in, first out, so pushing in reverse makes the first child come off first.
    for (const auto &[child, slot] : std::views::reverse(children.items))
      stack.push_back({child, slot, false});
  }
}

} // namespace selvor::postman_script
