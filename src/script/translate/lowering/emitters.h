#pragma once

// The emitters of one lowering pass. Statement emitters append lines to an output text;
// expression emitters return one-line Scrivel texts.

#include "script/translate/lowering/lowering_context.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::bruno_script {

struct Span {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};
inline Span span_of(const JsNode &n) { return {n.start, n.end}; }

// Output conventions.
void emit_line(LoweringContext &ctx, std::string &out, std::string_view text);
void emit_todo_marker(LoweringContext &ctx, std::string &out, Span at, std::string_view kind);
std::string unsupported_expression(LoweringContext &ctx, Span at);
// The first line of the covered text, trimmed; "<unknown>" when there is none.
std::string source_snippet(std::string_view source, Span at);
// A snippet made safe to stand inside a Scrivel block comment.
std::string comment_safe(std::string_view snippet);
std::string temp_name(LoweringContext &ctx, std::string_view prefix);
std::string escape_reserved_word(std::string_view name);
void add_diagnostic(LoweringContext &ctx, Span at, std::string message);
std::string indentation(std::uint32_t level);

// Names and literals.
std::string quote_script_string(std::string_view text);
// An expression that fails the script naming a library member the emulation does not carry,
// rather than reaching some other function of that name or giving a wrong value.
std::string unsupported_member(std::string_view what);
std::string script_identifier(std::string_view name);
// Whether the innermost binding of `name` in scope is a const.
bool binds_constant(const LoweringContext &ctx, std::string_view name);
// What an assignment to the const `name` gives: `value` (the right side, or empty) runs, then
// the TypeError, in the words of the syntax's own runner.
std::string constant_assignment(const LoweringContext &ctx, std::string_view name,
                                std::string_view value);
// "." + name, or the index form for names Scrivel cannot take after a dot.
std::string member_suffix(std::string_view name);
std::string property_name(std::string_view name);
// A JavaScript read of the keys (Scrivel expressions, comma-separated) from the object; bit i of
// `bracketed` marks a key written in brackets.
std::string js_read_text(std::string_view object, std::string_view keys, std::uint64_t bracketed);
bool scope_declares_name(const LoweringContext &ctx, std::string_view name);
void declare_name(LoweringContext &ctx, std::string_view name);
bool is_sandbox_name(std::string_view name);
bool is_builtin_class_name(std::string_view name);
bool is_error_class_identifier(std::string_view name);

// Syntax-tree questions.
std::vector<std::string> member_path(const LoweringContext &ctx, NodeId id);
bool is_boolean_expression(const LoweringContext &ctx, NodeId id);
std::optional<std::string> regex_source_literal(std::string_view source);
std::vector<std::string> collect_pattern_bindings(const LoweringContext &ctx, NodeId id);
void collect_var_names(const LoweringContext &ctx, NodeId id, std::vector<std::string> &names);
std::optional<std::string> require_call_module(const LoweringContext &ctx, NodeId id);
// The expression inside any parentheses around it.
NodeId unparenthesized(const LoweringContext &ctx, NodeId id);
// A key with a name known before running: identifier, string or number, or such a literal
// in brackets.
std::optional<std::string> static_key_name(const LoweringContext &ctx, const JsNode &property);
std::string number_text(std::string_view raw);
// A value as node's errors name it: the path or call the script wrote (res.json(...).list,
// a[i], "x"), "(intermediate value)" for anything else.
std::string receiver_text(const LoweringContext &ctx, NodeId id);
// The source of a for-of or a spread as node's error names it when it is no iterable.
std::string iterated_text(const LoweringContext &ctx, NodeId id);
bool is_expect_chain(const LoweringContext &ctx, NodeId id);

// Statements.
void lower_statement(LoweringContext &ctx, NodeId id, std::string &out);
void lower_block_scope(LoweringContext &ctx, std::span<const NodeId> statements, std::string &out);
// The var names the statements declare, each declared once as unit at the top of the block;
// the set is the block scope to push.
NameSet declare_block_vars(LoweringContext &ctx, std::span<const NodeId> statements,
                           std::string &out);
void lower_statement_list(LoweringContext &ctx, std::span<const NodeId> statements,
                          std::string &out);
void emit_label_checks(LoweringContext &ctx, std::string &out);
void lower_function_declaration(LoweringContext &ctx, NodeId id, std::string &out);
std::string lower_body_block(LoweringContext &ctx, std::span<const NodeId> statements);
std::optional<std::string> lower_expect_fail(LoweringContext &ctx, NodeId id);
std::pair<std::string, std::vector<std::string>> bind_loop_item(LoweringContext &ctx, NodeId left,
                                                                bool await);
void lower_variable_declaration(LoweringContext &ctx, NodeId id, std::string &out);
void lower_for_statement(LoweringContext &ctx, NodeId id, std::string &out,
                         const std::string *label);
void lower_while(LoweringContext &ctx, NodeId id, std::string &out, const std::string *label);
void lower_do_while(LoweringContext &ctx, NodeId id, std::string &out, const std::string *label);
void lower_for_in_of(LoweringContext &ctx, NodeId id, std::string &out, const std::string *label);
void declare_loop_label(LoweringContext &ctx, const std::string &label,
                        std::optional<std::string> prelude, std::string &out);
// The bookkeeping every loop shares around its body: its depth, what a continue runs first,
// and its label when it has one.
void loop_frame(LoweringContext &ctx, NodeId body, const std::optional<std::string> &prelude,
                std::string &out, const std::string *label);

// Expressions.
std::string lower_expression(LoweringContext &ctx, NodeId id);
// An expression whose value is dropped: a statement's, a for loop's update.
std::string lower_discarded(LoweringContext &ctx, NodeId id);
std::string lower_assignment(LoweringContext &ctx, NodeId id);
std::string lower_chain_element(LoweringContext &ctx, NodeId id);
// A chain with several optional links as one walk, or nothing when it needs none.
std::optional<std::string> lower_flat_chain(LoweringContext &ctx, NodeId id);
std::string lower_member_target(LoweringContext &ctx, NodeId id);
// A method call's receiver: a path into its variable, so that the method can change it.
std::string lower_receiver(LoweringContext &ctx, NodeId id);
std::string lower_regexp_argument(LoweringContext &ctx, NodeId id);
std::string materialize_regexp_marker(std::string_view text);
std::string lower_call(LoweringContext &ctx, NodeId id);
std::string lower_this(LoweringContext &ctx);
// A function value; a named one (its own id, or the hint its variable or key left) carries
// that name for `fn.name` and its printed form.
std::string lower_function_value(LoweringContext &ctx, NodeId id);
std::string lower_unnamed_function(LoweringContext &ctx, NodeId id);
// The value of a variable or a key: a function expression there is named after it.
std::string lower_named_value(LoweringContext &ctx, NodeId value, std::string_view name);
std::string lower_closure(LoweringContext &ctx, std::span<const NodeId> params, NodeId body,
                          bool body_is_expression, bool is_arrow, bool is_async, bool is_generator);
struct LoweredParameters {
  std::string list;
  std::vector<std::string> names;
  std::vector<std::string> prologue;
};
LoweredParameters lower_parameters(LoweringContext &ctx, std::span<const NodeId> params);
std::string lower_class(LoweringContext &ctx, NodeId id, const std::string &name);
std::pair<std::string, std::string> lower_object_property(LoweringContext &ctx, NodeId id);
std::string lower_global_assignment(LoweringContext &ctx, std::string_view name,
                                    std::string_view op, const std::string &value);
std::optional<std::string> lodash_write_back_target(LoweringContext &ctx, NodeId call);

// Libraries: whether a chain's root may name a library, and Postman's legacy-global marking.
bool may_name_library(const LoweringContext &ctx, std::string_view root);
std::string mark_legacy_global_use(LoweringContext &ctx, std::string_view root, std::string text);

// Conditions, arguments and targets.
std::string lower_condition(LoweringContext &ctx, NodeId id);
std::string lower_argument_array(LoweringContext &ctx, std::span<const NodeId> args);
std::string lower_target_path(LoweringContext &ctx, NodeId id);
std::optional<std::pair<std::string, std::string>> accessor_target(LoweringContext &ctx, NodeId id);
bool is_implicit_global_name(const LoweringContext &ctx, std::string_view name);
std::string regexp_literal_flags(const LoweringContext &ctx, const JsNode &n);
// The functions of Math that js_math runs.
bool is_math_function(std::string_view name);

// Tests and patterns.
std::optional<std::string> lower_test_call(LoweringContext &ctx, NodeId call);
void lower_binding_pattern(LoweringContext &ctx, NodeId pattern,
                           const std::optional<std::string> &source, const NameSet &predeclared,
                           std::string &out);
void lower_assignment_pattern(LoweringContext &ctx, NodeId target, const std::string &source,
                              std::vector<std::string> &statements);

// Bounds the emitters' nesting; past the bound a construct becomes a marker.
class NestingGuard {
public:
  explicit NestingGuard(LoweringContext &ctx) : ctx_(ctx) { ++ctx_.nesting; }
  ~NestingGuard() { --ctx_.nesting; }
  NestingGuard(const NestingGuard &) = delete;
  NestingGuard &operator=(const NestingGuard &) = delete;
  bool too_deep() const { return ctx_.nesting > kMaxNesting; }

  static constexpr std::uint32_t kMaxNesting = 600;

private:
  LoweringContext &ctx_;
};

} // namespace selvor::bruno_script
