#include "script/postman/pm_require.h"

#include "platform/thread_stack.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_buffer.h"
#include "script/run/compile_js_text.h"
#include "script/run/engine_builder.h"
#include "script/run/error_text.h"
#include "script/run/script_cache.h"
#include "script/run/value_text.h"
#include "scrivel/api/engine.h"
#include "scrivel/types/reference_cells.h"
#include "scrivel/types/script_map.h"

#include <array>

namespace selvor::script::postman {

namespace {

using scrivel::ScriptMap;

class ModuleObject final : public PmClass {
public:
  // `exports` starts as the very object `module.exports` is: a reference cell both share.
  explicit ModuleObject(std::string id) : id_(std::move(id)), exports_(Dynamic::from_map({})) {
    scrivel::adopt_references(exports_);
  }
  std::string_view class_name() const override { return "Object"; }

  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    if (name == "exports")
      return exports();
    if (name == "id")
      return Dynamic::from_text(id_);
    return Dynamic();
  }
  NativeResult set_property(const CallContext &, const PmHandle &, std::string_view name,
                            Dynamic value) override {
    // A write of a member through module.exports (`module.exports.b = 2`) hands back a copy
    // of the object as it now is: the object stays the one `exports` names.
    if (name == "exports" && !same_object(value, exports_) &&
        !script_values_deep_equal(read_through(value), read_through(exports_)))
      exports_ = std::move(value);
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override { return {"id", "exports"}; }
  Dynamic plain_map() const override {
    ScriptMap m;
    m.set(scrivel::ImmutableString("id"), Dynamic::from_text(id_));
    m.set(scrivel::ImmutableString("exports"), exports());
    return Dynamic::from_map(std::move(m));
  }

  // The object itself: members `exports.x` and `module.exports.y` put there are on it; a new
  // value given to `exports` leaves it, as in Node.
  Dynamic exports() const { return exports_.clone(); }
  // Functions the package exports live in its program.
  void finish(std::shared_ptr<const scrivel::Program> program) { program_ = std::move(program); }

private:
  static bool same_object(const Dynamic &a, const Dynamic &b) noexcept {
    return a.is_reference() && b.is_reference() && &a.as_shared() == &b.as_shared();
  }

  std::string id_;
  Dynamic exports_;
  std::shared_ptr<const scrivel::Program> program_;
};

// The legacy sandbox names a package never sees, whatever the script that requires it sees.
constexpr std::array<std::string_view, 18> hidden_legacy_names = {
    "tests",           "globals",         "environment",  "data",         "request",
    "responseCookies", "responseHeaders", "responseTime", "responseCode", "responseBody",
    "iteration",       "postman",         "__lodash",     "CryptoJS",     "tv4",
    "xml2Json",        "Backbone",        "cheerio"};

// A name of the form prefix:package runs without `pm`.
bool runs_without_pm(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon != std::string_view::npos && colon != 0 && colon + 1 != name.size();
}

scrivel::EvalErrorPtr package_error(std::string_view text) {
  return js_error("Error: " + std::string(text));
}

NativeResult run_package(const CallContext &ctx, const PmHandle &pm, const std::string &name,
                         const PackageSource &package, ModuleObject &module,
                         const PmHandle &module_handle) {
  const auto prepared = compiled_script_cache(ScriptSyntax::postman, ScriptKind::before_request,
                                              package.source.value_or(""));
  if (!prepared->runnable)
    return std::unexpected(scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorParsing,
                                                         prepared->diagnostics.empty()
                                                             ? "the package cannot run"
                                                             : prepared->diagnostics[0].message));
  scrivel::Scope scope;
  scope.push("pm", runs_without_pm(name) ? Dynamic() : pm_value(pm));
  for (std::string_view hidden : hidden_legacy_names)
    scope.push(scrivel::ImmutableString(hidden), Dynamic());
  // Packages see Buffer, Blob and File as the script itself does; packages written for the
  // sandbox use them.
  scope.push("Buffer", buffer_class_value());
  scope.push("Blob", blob_class_value(false));
  scope.push("File", blob_class_value(true));
  scope.push("atob", function_value("atob"));
  scope.push("btoa", function_value("btoa"));
  scope.push("module_", pm_value(module_handle));
  scope.push("__module_obj", pm_value(module_handle));
  scope.push("exports", module.exports());
  scrivel::Engine &engine = ctx.engine();
  std::shared_ptr<const scrivel::Program> program;
  scrivel::EvalErrorPtr failure;
  // On a stack of its own: the package's calls start again at depth zero.
  platform::run_with_stack(script_stack_bytes, [&] {
    auto compiled = compile_js_text(engine, prepared->text, scope, true);
    if (!compiled) {
      failure = std::move(compiled.error());
      return;
    }
    program = *compiled;
    if (auto r = engine.run(*program, scope); !r)
      failure = std::move(r.error());
  });
  if (failure) {
    if (!program || !scrivel::error_is_catchable(scrivel::innermost_eval_error(*failure)))
      return std::unexpected(std::move(failure));
    return std::unexpected(package_error(
        "Error in package '" + name +
        "': " + strip_error_name_prefix(js_error_message(*failure, ScriptSyntax::postman))));
  }
  module.finish(std::move(program));
  return module.exports();
}

} // namespace

NativeResult require_package(const CallContext &ctx, const PmHandle &pm,
                             const ScriptPackages &packages, PackageLoads &loads,
                             const Dynamic &name_value) {
  const std::string name = js_string_of(name_value);
  const auto found = packages.find(name);
  if (found == packages.end())
    return std::unexpected(package_error("Cannot find package '" + name + "'"));
  if (found->second.load_error)
    return std::unexpected(
        package_error("Error while loading package '" + name + "': " + *found->second.load_error));
  for (const auto &[loaded, module] : loads.modules)
    if (loaded == name)
      return static_cast<const ModuleObject &>(*module).exports();
  auto module = std::make_shared<ModuleObject>(name);
  // Listed before it runs: a package that requires itself gets its exports as they are then.
  loads.modules.emplace_back(name, module);
  return run_package(ctx, pm, name, found->second, *module, module);
}

} // namespace selvor::script::postman
