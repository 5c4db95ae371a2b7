#include "script/translate/lowering/emitters.h"

#include "domain/text/regex.h"
#include "script/translate/javascript/js_parser.h"
#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/early_errors.h"

#include <algorithm>
#include <iterator>

namespace selvor::bruno_script {
namespace {

// A top-level declaration that loads a module the runtime cannot offer: the script stops there.
std::optional<std::pair<std::size_t, std::string>>
unavailable_import(const LoweringContext &ctx, std::span<const NodeId> body) {
  static constexpr std::pair<std::string_view, char> probes[] = {
      {"cheerio", '\''}, {"cheerio", '"'}, {"form-data", '\''}, {"form-data", '"'}};
  for (std::size_t k = 0; k < body.size(); ++k) {
    const JsNode &n = ctx.node(body[k]);
    if (n.kind != JsKind::VariableDeclaration)
      continue;
    const std::string_view text = ctx.source.substr(n.start, n.end - n.start);
    for (const auto &[module, quote] : probes) {
      const std::string needle =
          "require(" + std::string(1, quote) + std::string(module) + std::string(1, quote) + ")";
      const std::size_t at = text.find(needle);
      if (at == std::string_view::npos)
        continue;
      const std::string_view before = text.substr(0, at);
      if (before.find("=>") != std::string_view::npos ||
          before.find("function") != std::string_view::npos)
        continue;
      return std::pair<std::size_t, std::string>(k, std::string(module));
    }
  }
  return std::nullopt;
}

} // namespace

namespace {

constexpr std::size_t kMaxTranslationBytes = 16 * js::kMaxScriptBytes;

// A script over the parser's bound is refused before anything reads it whole (the pre-scans
// below are regular expressions over the text).
std::optional<LoweredScript> refused_as_too_large(std::string_view text) {
  if (text.size() <= js::kMaxScriptBytes)
    return std::nullopt;
  LoweredScript result;
  const js::JsParseResult parsed = js::parse_javascript(text);
  for (const auto &error : parsed.errors)
    result.diagnostics.push_back({std::nullopt, error.message, error.offset});
  return result;
}

} // namespace

namespace {

// Takes the statement marks out of the text: each marked line's first mark becomes its origin,
// so a failure anywhere in the text is told at the statement of the script it comes from.
void take_line_marks(LoweredScript &result) {
  if (result.text.find(kLineMark) == std::string::npos)
    return;
  std::string clean;
  clean.reserve(result.text.size());
  std::vector<std::pair<std::size_t, std::uint32_t>> origins;
  std::size_t line = 0;
  bool marked = false;
  for (std::size_t i = 0; i < result.text.size(); ++i) {
    const char c = result.text[i];
    if (c == kLineMark) {
      const std::size_t end = result.text.find(kLineMarkEnd, i);
      if (end == std::string::npos)
        break;
      if (!marked) {
        std::uint32_t offset = 0;
        for (std::size_t k = i + 1; k < end; ++k)
          offset = offset * 10 + static_cast<std::uint32_t>(result.text[k] - '0');
        origins.emplace_back(line, offset);
        marked = true;
      }
      i = end;
      continue;
    }
    clean += c;
    if (c == '\n') {
      ++line;
      marked = false;
    }
  }
  result.text = std::move(clean);
  // Lines written outside any statement keep the top-level origins.
  std::vector<std::pair<std::size_t, std::uint32_t>> merged;
  std::merge(origins.begin(), origins.end(), result.line_origins.begin(), result.line_origins.end(),
             std::back_inserter(merged),
             [](const auto &a, const auto &b) { return a.first < b.first; });
  merged.erase(std::unique(merged.begin(), merged.end(),
                           [](const auto &a, const auto &b) { return a.first == b.first; }),
               merged.end());
  result.line_origins = std::move(merged);
}

} // namespace

LoweredScript lower_javascript(std::string_view text, LoweringMode mode) {
  if (auto refused = refused_as_too_large(text))
    return std::move(*refused);
  LoweredScript result;
  const js::JsParseResult parsed = js::parse_javascript(text);
  for (const auto &error : parsed.errors) {
    ScriptDiagnostic d;
    d.message = error.message;
    d.offset = error.offset;
    result.diagnostics.push_back(std::move(d));
  }
  result.parsed = parsed.errors.empty() && !parsed.gave_up;
  // Both sandboxes refuse a script that declares a let or const twice before running any of
  // it, each in its engine's words.
  EarlyFindings early;
  if (result.parsed) {
    early = find_early_errors(parsed.tree);
    if (early.redeclared) {
      result.parsed = false;
      result.diagnostics.push_back(
          {std::nullopt,
           mode == LoweringMode::postman
               ? "SyntaxError: Identifier '" + *early.redeclared + "' has already been declared"
               : std::string("SyntaxError: invalid redefinition of lexical identifier"),
           early.redeclared_at});
    }
  }
  const PostmanModeScope mode_scope(mode == LoweringMode::postman);
  std::span<const NodeId> body;
  if (parsed.tree.root() != js::kNoNode)
    body = parsed.tree.list(parsed.tree.node(parsed.tree.root()));

  NameSet known_globals;
  if (mode == LoweringMode::postman) {
    std::vector<ScriptDiagnostic> scratch_diagnostics;
    LoweringContext first =
        build_lowering_context(text, parsed.tree, mode, scratch_diagnostics, {});
    first.before_initialization = &early.before_initialization;
    std::string scratch;
    first.function_scopes.emplace_back();
    lower_block_scope(first, body, scratch);
    known_globals = std::move(first.implicit_globals);
  }
  std::string &out = result.text;
  // A set iterates in byte order.
  for (const std::string &name : known_globals)
    out += "pm_global_declare(" + quote_script_string(name) + ");\n";
  // The top level's `this`, where the script reads it or evaluates a text that may.
  static const Regex top_this(R"(\bthis\b|\beval\s*\()");
  if (mode == LoweringMode::postman && !lowering_eval_text() && top_this.search(text))
    out += "let __js_top_this = #{};\n";

  LoweringContext ctx =
      build_lowering_context(text, parsed.tree, mode, result.diagnostics, std::move(known_globals));
  ctx.before_initialization = &early.before_initialization;
  ctx.root_output = &out;
  // A script holding the marks' own bytes is left unmarked: its lines keep the top-level
  // statements' positions.
  ctx.mark_lines = text.find(kLineMark) == std::string_view::npos &&
                   text.find(kLineMarkEnd) == std::string_view::npos;
  // The script's own top level is a scope: its declarations are local names, as in the
  // function that both sandboxes wrap a script in.
  ctx.function_scopes.emplace_back();
  ctx.root_lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
  if (mode == LoweringMode::bruno) {
    if (const auto cut = unavailable_import(ctx, body)) {
      lower_block_scope(ctx, body.subspan(0, cut->first), out);
      out += "throw " + quote_script_string("Error: Cannot find module " + cut->second) + ";\n";
      result.line_origins = std::move(ctx.line_origins);
      result.call_texts = std::move(ctx.call_texts);
      take_line_marks(result);
      if (auto failure = compile_check(text, result))
        result.diagnostics.push_back(std::move(*failure));
      return result;
    }
  }
  if (lowering_eval_text()) {
    // A text given to eval keeps its let, const and class names to itself, as JavaScript's
    // eval does; its vars and functions stay in the caller's scope after it, and one the
    // calling function has already is that variable.
    std::vector<std::string> names;
    for (NodeId s : body) {
      collect_var_names(ctx, s, names);
      const JsNode &d = ctx.node(s);
      if (d.kind == JsKind::FunctionDeclaration && d.a != js::kNoNode)
        names.push_back(ctx.node(d.a).text);
    }
    NameSet outer;
    for (const std::string &name : names) {
      if (!outer.insert(name).second)
        continue;
      declare_name(ctx, name);
      emit_line(ctx, out, "js_eval_declare(" + quote_script_string(script_identifier(name)) + ");");
    }
    ctx.block_scopes.push_back(std::move(outer));
    emit_line(ctx, out, "{");
    ++ctx.indent;
    lower_statement_list(ctx, body, out);
    --ctx.indent;
    emit_line(ctx, out, "}");
    ctx.block_scopes.pop_back();
  } else {
    lower_block_scope(ctx, body, out);
  }
  result.line_origins = std::move(ctx.line_origins);
  result.call_texts = std::move(ctx.call_texts);
  take_line_marks(result);
  // Nesting within the reader's depth can still multiply the output (each label or switch
  // level checks the flags of those around it): a translation that large does not run.
  if (out.size() > kMaxTranslationBytes) {
    out.clear();
    result.line_origins.clear();
    result.parsed = false;
    result.diagnostics.insert(
        result.diagnostics.begin(),
        {std::nullopt,
         "Syntax error at 1:1: the script nests too deeply to translate (its translation "
         "passes " +
             std::to_string(kMaxTranslationBytes / (1024 * 1024)) + " MB)",
         0});
    return result;
  }
  // What Scrivel cannot read (a nesting deeper than it allows) is said, not left to fail later.
  if (auto failure = compile_check(text, result))
    result.diagnostics.push_back(std::move(*failure));
  return result;
}

ImportedScriptTranslation lower_javascript_for_import(std::string_view text) {
  LoweredScript lowered = lower_javascript(text, LoweringMode::bruno);
  ImportedScriptTranslation t;
  std::size_t marked = 0;
  std::size_t at = 0;
  constexpr std::string_view missing_module = "Error: Cannot find module ";
  while (at < lowered.text.size()) {
    std::size_t end = lowered.text.find('\n', at);
    if (end == std::string::npos)
      end = lowered.text.size();
    const std::string_view line = std::string_view(lowered.text).substr(at, end - at);
    if (line.find("TODO (script)") != std::string_view::npos)
      ++marked;
    // A package the runner does not carry fails every run of the script: not a clean one.
    if (const auto m = line.find(missing_module); m != std::string_view::npos) {
      std::string_view name = line.substr(m + missing_module.size());
      name = name.substr(0, name.find('"'));
      lowered.diagnostics.push_back(
          {std::nullopt,
           name.empty() ? std::string("Cannot find a module named only when the script runs")
                        : "Cannot find module " + std::string(name),
           std::nullopt});
    }
    at = end + 1;
  }
  t.text = std::move(lowered.text);
  t.attention_count = marked + lowered.diagnostics.size();
  t.diagnostics = std::move(lowered.diagnostics);
  return t;
}

} // namespace selvor::bruno_script
