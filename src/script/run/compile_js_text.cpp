#include "script/run/compile_js_text.h"

#include "script/js/js_object_model.h"
#include "script/postman/pm_object.h"
#include "script/translate/lowering/emitters.h"

#include <algorithm>
#include <list>
#include <unordered_map>

namespace selvor::script {

namespace {

using postman::PmClass;
using postman::PmHandle;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;

// Stands for a name nothing declares. Scrivel closures capture names when they are made,
// while a JavaScript function may name a global it never reads, so the compile cannot refuse
// it; members, calls and writes raise JavaScript's ReferenceError, but a plain read of the
// value (a log, a comparison) does not.
class UndefinedName final : public PmClass {
public:
  UndefinedName(std::string name, bool postman_style)
      : name_(std::move(name)), postman_style_(postman_style) {}
  std::string_view class_name() const override { return "undefined"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view) override {
    return std::unexpected(error());
  }
  NativeResult set_property(const CallContext &, const PmHandle &, std::string_view,
                            Dynamic) override {
    return std::unexpected(error());
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &, std::string_view,
                                          std::vector<Dynamic> &) override {
    return NativeResult(std::unexpected(error()));
  }
  std::string text_form() const override { return "undefined"; }

private:
  scrivel::EvalErrorPtr error() const {
    return js_error(postman_style_ ? "ReferenceError: " + name_ + " is not defined"
                                   : "ReferenceError: '" + name_ + "' is not defined");
  }
  std::string name_;
  bool postman_style_;
};

// Binds a name the scope lacks to the supply's value, or else to the undefined stand-in;
// true for the stand-in.
bool bind_unbound_name(scrivel::Scope &scope, const std::string &name, bool postman_style,
                       const NameSupply &supply) {
  if (supply)
    if (std::optional<SuppliedName> supplied = supply(name)) {
      scope.push(name, std::move(supplied->value),
                 supplied->constant ? scrivel::ValueAccess::read_only
                                    : scrivel::ValueAccess::read_write);
      return false;
    }
  scope.push(name, postman::pm_value(std::make_shared<UndefinedName>(name, postman_style)));
  return true;
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The end of the quoted text that starts at `at` (its closing quote, or the text's end).
std::size_t quoted_end(std::string_view text, std::size_t at) {
  const char quote = text[at];
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == quote)
      return i;
  }
  return text.size();
}

// Whether the plain read of a name at [at, end) is one js_declared should check: not a member's
// name, a call, a map key, the target of a write or typeof's operand (which reads a name
// nothing declares as undefined). A member read and a call of the stand-in fail by themselves.
bool checked_read(std::string_view text, std::size_t at, std::size_t end) {
  std::size_t before = at;
  while (before > 0 && (text[before - 1] == ' ' || text[before - 1] == '\t'))
    --before;
  if (before > 0 && text[before - 1] == '.')
    return false;
  if (text.substr(0, before).ends_with("js_typeof("))
    return false;
  std::size_t after = end;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t'))
    ++after;
  const std::string_view rest = text.substr(after);
  if (rest.starts_with("==") || rest.starts_with("=>"))
    return true;
  if (rest.starts_with("::"))
    return true;
  for (std::string_view next : {"(", ".", "[", "?", ":", "=", "+=", "-=", "*=", "/=", "%=", "**=",
                                "<<=", ">>=", "&=", "|=", "^="})
    if (rest.starts_with(next))
      return false;
  return true;
}

// The text with each plain read of a name in `names` (names nothing binds) written as
// js_declared(NAME), so that the read raises JavaScript's ReferenceError where it happens, as
// JavaScript's does: the stand-in bound for such a name is a value a read does not refuse.
std::string checked_reads(std::string_view text, const std::vector<std::string> &names) {
  std::string out;
  out.reserve(text.size() + 32 * names.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"' || c == '`' || c == '\'') {
      i = quoted_end(text, i) + 1;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const std::size_t eol = text.find('\n', i);
      i = eol == std::string_view::npos ? text.size() : eol;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
      continue;
    }
    if (!name_char(c)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && name_char(text[end]))
      ++end;
    const std::string_view word = text.substr(i, end - i);
    if (std::find(names.begin(), names.end(), word) != names.end() && checked_read(text, i, end)) {
      out.append(text.substr(copied, i - copied));
      out += "js_declared(";
      out += word;
      out += ')';
      copied = end;
    }
    i = end;
  }
  out.append(text.substr(copied));
  return out;
}

constexpr std::uint16_t strict_variables = 0x080;
constexpr std::string_view undefined_prefix = "Undefined variable: ";
// Enough for any script a person writes; past it the plain compile decides.
constexpr int most_names = 64;

struct CachedProgram {
  std::shared_ptr<const scrivel::Program> program;
  // The names compile_js_text bound (supplied or undefined), in the order it pushed them.
  std::vector<std::string> bound_names;
};

constexpr std::size_t most_programs = 128;

// Least recently used goes first once the cache is full.
struct ProgramCache {
  std::list<std::string> order;
  std::unordered_map<std::string, std::pair<CachedProgram, std::list<std::string>::iterator>>
      entries;
};

ProgramCache &program_cache() {
  thread_local ProgramCache cache;
  return cache;
}

std::string program_key(const scrivel::Engine &engine, std::string_view text,
                        const scrivel::Scope &scope, ScriptSyntax syntax) {
  std::string key;
  key += static_cast<char>('0' + static_cast<int>(syntax));
  key += std::to_string(engine.options);
  key += '|';
  key += std::to_string(engine.optimizer_level);
  for (std::size_t i = 0; i < scope.size(); ++i) {
    key += '|';
    key += scope.name(i).view();
  }
  key += '\n';
  key += text;
  return key;
}

} // namespace

std::expected<std::shared_ptr<const scrivel::Program>, scrivel::EvalErrorPtr>
compile_run_text(scrivel::Engine &engine, std::string_view text, scrivel::Scope &scope,
                 ScriptSyntax syntax, const NameSupply &supply) {
  const bool postman_style = syntax == ScriptSyntax::postman;
  ProgramCache &cache = program_cache();
  std::string key = program_key(engine, text, scope, syntax);
  if (auto it = cache.entries.find(key); it != cache.entries.end()) {
    cache.order.splice(cache.order.begin(), cache.order, it->second.second);
    for (const std::string &name : it->second.first.bound_names)
      bind_unbound_name(scope, name, postman_style, supply);
    return it->second.first.program;
  }
  const bool saved_fold = engine.fold_scope_values;
  engine.fold_scope_values = false;
  const std::size_t names_before = scope.size();
  auto program = syntax == ScriptSyntax::scrivel
                     ? engine.compile(text, &scope)
                     : compile_js_text(engine, text, scope, postman_style, supply);
  engine.fold_scope_values = saved_fold;
  if (!program)
    return program;
  CachedProgram entry{*program, {}};
  for (std::size_t i = names_before; i < scope.size(); ++i)
    entry.bound_names.emplace_back(scope.name(i).view());
  if (cache.entries.size() >= most_programs) {
    cache.entries.erase(cache.order.back());
    cache.order.pop_back();
  }
  cache.order.push_front(key);
  cache.entries.emplace(std::move(key), std::pair{std::move(entry), cache.order.begin()});
  return program;
}

std::size_t compiled_program_cache_size() { return program_cache().entries.size(); }

std::vector<std::string>
unbound_variable_names(scrivel::Engine &engine, std::string_view text,
                       const std::function<bool(std::string_view)> &known) {
  const std::uint16_t saved = engine.options;
  const bool saved_fold = engine.fold_scope_values;
  engine.options = static_cast<std::uint16_t>(saved | strict_variables);
  engine.fold_scope_values = false;
  scrivel::Scope seen;
  std::vector<std::string> out;
  for (int i = 0; i < most_names; ++i) {
    auto strict = engine.compile(text, &seen);
    if (strict)
      break;
    const scrivel::EvalError &e = *strict.error();
    if (e.kind != scrivel::ErrorKind::ErrorParsing || !e.text.starts_with(undefined_prefix))
      break;
    std::string name = e.text.substr(undefined_prefix.size());
    if (const std::size_t cut = name.find_first_of(" ("); cut != std::string::npos)
      name.resize(cut);
    if (name.empty() || seen.contains(name))
      break;
    seen.push(name, Dynamic());
    if (!known(name))
      out.push_back(std::move(name));
  }
  engine.options = saved;
  engine.fold_scope_values = saved_fold;
  return out;
}

scrivel::Dynamic undefined_name_value(std::string name, bool postman_style) {
  return postman::pm_value(std::make_shared<UndefinedName>(std::move(name), postman_style));
}

std::expected<std::shared_ptr<const scrivel::Program>, scrivel::EvalErrorPtr>
compile_js_text(scrivel::Engine &engine, std::string_view text, scrivel::Scope &scope,
                bool postman_style, const NameSupply &supply) {
  const std::uint16_t saved = engine.options;
  engine.options = static_cast<std::uint16_t>(saved | strict_variables);
  std::vector<std::string> undeclared;
  for (int i = 0; i < most_names; ++i) {
    auto strict = engine.compile(text, &scope);
    if (strict)
      break;
    const scrivel::EvalError &e = *strict.error();
    if (e.kind != scrivel::ErrorKind::ErrorParsing || !e.text.starts_with(undefined_prefix))
      break;
    std::string name = e.text.substr(undefined_prefix.size());
    if (const std::size_t cut = name.find_first_of(" ("); cut != std::string::npos)
      name.resize(cut);
    if (name.empty() || scope.contains(name))
      break;
    // The sandbox's own globals (console among them) exist in the peers even where only their
    // members are lowered: a read of one as a value, `{logger: console}`, is no ReferenceError.
    if (bind_unbound_name(scope, name, postman_style, supply) &&
        !bruno_script::is_sandbox_name(name))
      undeclared.push_back(std::move(name));
  }
  engine.options = saved;
  if (!undeclared.empty())
    if (auto checked = engine.compile(checked_reads(text, undeclared), &scope))
      return checked;
  return engine.compile(text, &scope);
}

} // namespace selvor::script
