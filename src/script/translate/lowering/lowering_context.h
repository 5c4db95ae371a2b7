#pragma once

#include "script/translate/javascript/js_syntax_tree.h"
#include "script/translate/lowering/lowered_script.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::bruno_script {

using js::JsKind;
using js::JsNode;
using js::JsTree;
using NodeId = std::uint32_t;
using NameSet = std::set<std::string, std::less<>>;

struct LabelRecord {
  std::string name;
  std::string break_flag;
  std::string continue_flag;
  std::optional<std::string> continue_prelude;
  std::uint32_t loop_depth = 0;
};

// A switch, or a labeled block inside a loop: both are a one-pass loop in Scrivel, so an
// unlabeled jump to the JavaScript loop around them sets a flag, leaves, and is done again
// after them. A switch has no break flag: its own break leaves only the switch.
struct SwitchRecord {
  std::optional<std::string> continue_flag;
  std::uint32_t loop_depth = 0;
  std::optional<std::string> break_flag;
};

enum class JumpKind : std::uint8_t { return_value, break_loop, continue_loop };

// A jump out of a try that has a finally: done only after the finaliser has run.
struct FinallyJump {
  JumpKind kind = JumpKind::return_value;
  std::optional<std::string> label;
  bool has_value = false;
  // The loop depth the jump was written at: the loops it breaks out of on its way.
  std::uint32_t loop_depth = 0;
};

// A try with a finally being lowered. Its protected part runs inside a one-pass loop; a jump
// that leaves it stores its number in `completion` (and a returned value), breaks out, and is
// done again after the finaliser.
struct FinallyRecord {
  std::string completion;
  std::string return_value;
  std::uint32_t loop_depth = 0; // inside the one-pass loop
  std::size_t labels = 0;       // labels declared outside the try
  std::size_t loops = 0;        // JavaScript loops outside the try (their continue preludes)
  std::vector<FinallyJump> jumps;
};

struct ThisContext {
  std::uint32_t closure_depth = 0;
  bool uses_this = false;
  bool uses_arguments = false;
};

// The state of one lowering pass; every emitter receives it and owns no other state.
inline constexpr char kLineMark = '\x02';
inline constexpr char kLineMarkEnd = '\x03';

struct LoweringContext {
  std::string_view source;
  const JsTree *tree = nullptr;
  std::vector<ScriptDiagnostic> *diagnostics = nullptr;
  bool bruno_mode = false;
  bool postman_mode = false;
  // The script freezes, seals or closes objects: its property writes go through
  // js_integrity_set, which leaves such an object as it is.
  bool checks_integrity = false;
  // Where a "use strict" directive holds (the bodies that begin with one), in a script that
  // freezes objects: a refused write there throws.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> strict_spans;
  // Object.create copies a prototype's members in: an object may hold what is not its own.
  // Object.defineProperty or defineProperties: an object may hold accessors and hidden keys.
  bool defines_properties = false;
  bool creates_objects = false;
  // The script calls eval: a name it does not declare may be one the evaluated text declares,
  // so its reads and calls look in the scope first when they run.
  bool names_from_eval = false;
  bool functions_keep_text = false;
  std::uint32_t indent = 0;
  std::uint32_t loop_depth = 0;
  std::uint64_t temp_counter = 0;
  std::vector<LabelRecord> labels;
  std::vector<SwitchRecord> switches;
  std::vector<std::optional<std::string>> continue_preludes;
  std::vector<FinallyRecord> finally_frames;
  std::vector<NameSet> function_scopes;
  std::vector<NameSet> block_scopes;
  std::vector<NameSet> predeclared_names;
  // Each emitted line starts with a mark of the script statement it comes from (kLineMark, the
  // statement's offset, kLineMarkEnd), taken out again once the text is whole.
  bool mark_lines = false;
  std::uint32_t statement_start = UINT32_MAX;
  // The assignment being lowered is read as a value (it stands in parentheses).
  bool assignment_as_value = false;
  // The counter of the for loop whose update is being lowered, when only that update writes it
  // and it starts as a number: its ++ needs no conversion to a number first.
  std::string number_counter;
  // The names each enclosing scope binds, innermost last: true for a const.
  std::vector<std::map<std::string, bool, std::less<>>> bindings;
  std::vector<ThisContext> this_stack;
  // The name JavaScript gives the function expression lowered next (its variable's or key's).
  std::string function_name_hint;
  std::vector<bool> generator_stack;
  std::vector<std::string> class_stack;
  std::map<std::string, std::string, std::less<>> aliases;
  NameSet class_names;
  NameSet getter_names;
  NameSet setter_names;
  NameSet constructor_functions;
  NameSet known_globals;
  NameSet implicit_globals;
  // The identifiers that reach a let, const or class before its declaration ran: each throws.
  const std::set<std::uint32_t> *before_initialization = nullptr;
  std::size_t diagnostics_mark = 0;
  // Offsets of the source's line feeds, for the line of a diagnostic.
  std::vector<std::uint32_t> line_feeds;
  // How deep the emitters are nested; bounded so that no input can exhaust the stack.
  std::uint32_t nesting = 0;
  // The pass's own output and the source offset of the statement that began each of its lines,
  // for reporting a failure of the output at the script's position.
  const std::string *root_output = nullptr;
  std::size_t root_lines = 0;
  std::vector<std::pair<std::size_t, std::uint32_t>> line_origins;
  std::vector<CallText> call_texts;

  const JsNode &node(NodeId id) const { return tree->node(id); }
  std::span<const NodeId> list(const JsNode &n) const { return tree->list(n); }
};

// Jumps do not cross a function: the loops, labels, switches and tries around a function's
// text are set aside while its body is lowered, and come back when this ends.
class FunctionBoundary {
public:
  explicit FunctionBoundary(LoweringContext &ctx);
  ~FunctionBoundary();
  FunctionBoundary(const FunctionBoundary &) = delete;
  FunctionBoundary &operator=(const FunctionBoundary &) = delete;

private:
  LoweringContext &ctx_;
  std::vector<LabelRecord> labels_;
  std::vector<SwitchRecord> switches_;
  std::vector<std::optional<std::string>> preludes_;
  std::vector<FinallyRecord> finally_frames_;
  std::uint32_t loop_depth_;
};

// Sets up a pass: the pre-scan of accessor names and constructor functions, mode flags, and the
// implicit globals a first pass found.
LoweringContext build_lowering_context(std::string_view source, const JsTree &tree,
                                       LoweringMode mode,
                                       std::vector<ScriptDiagnostic> &diagnostics,
                                       NameSet known_globals);

// While one lives, the lowerings of the calling thread are of a text given to eval: its names
// may be the caller's.
class EvalTextScope {
public:
  EvalTextScope();
  ~EvalTextScope();
  EvalTextScope(const EvalTextScope &) = delete;
  EvalTextScope &operator=(const EvalTextScope &) = delete;

private:
  bool saved_;
};
bool lowering_eval_text();

// The calling thread's mode while a lowering runs; the chai emitters read it.
bool postman_mode_flag();

// Sets the flag for one scope and restores the previous value when it ends.
class PostmanModeScope {
public:
  explicit PostmanModeScope(bool postman);
  ~PostmanModeScope();
  PostmanModeScope(const PostmanModeScope &) = delete;
  PostmanModeScope &operator=(const PostmanModeScope &) = delete;

private:
  bool saved_;
};

} // namespace selvor::bruno_script
