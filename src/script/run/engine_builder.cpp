#include "script/run/engine_builder.h"

#include "script/bruno/bruno_objects.h"
#include "script/bruno/bruno_query.h"
#include "script/chai/chai_checks.h"
#include "script/chai/chai_json_words.h"
#include "script/chai/chai_runtime.h"
#include "script/crypto_js/crypto_js_api.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_runtime.h"
#include "script/js/js_set.h"
#include "script/js/runtime_map.h"
#include "script/lodash/lodash_api.h"
#include "script/moment/moment_api.h"
#include "script/node/node_modules.h"
#include "script/postman/pm_classes.h"
#include "script/postman/pm_crypto_library.h"
#include "script/postman/pm_legacy.h"
#include "script/postman/pm_sandbox_api.h"
#include "script/postman/pm_sdk.h"
#include "script/run/event_loop.h"
#include "script/run/host_tables.h"
#include "script/schema/json_schema.h"
#include "script/translate/lowering/compile_check.h"
#include "scrivel/module/module_resolver.h"
#include "scrivel/module/script_module.h"

#include <array>
#include <mutex>

namespace selvor::script {

namespace {

// Refuses every import: the run has no collection folder to confine them to.
class NoImports final : public scrivel::ModuleResolver {
public:
  scrivel::ModuleResult resolve(scrivel::Interp &, std::string_view, std::string_view path,
                                scrivel::Position pos) override {
    return std::unexpected(scrivel::EvalError::with_text(scrivel::ErrorKind::ErrorModuleNotFound,
                                                         std::string(path), pos));
  }
};

std::shared_ptr<const scrivel::ScriptModule> build_module(EngineKind kind, bool with_http,
                                                          ScriptSyntax syntax) {
  auto m = std::make_shared<scrivel::ScriptModule>();
  m->set_custom_type_name(std::string(JsPromise::type_name), "Promise");
  m->set_custom_type_name(std::string(JsNull::type_name), "null");
  m->set_custom_type_name(std::string(Assertion::type_name), "Assertion");
  m->set_custom_type_name(std::string(postman::PmObject::type_name), "Object");
  m->set_custom_type_name(std::string(WordArray::type_name), "WordArray");
  m->set_custom_type_name(std::string(CipherParams::type_name), "CipherParams");
  m->register_natives(host_registrations(kind, with_http, syntax));
  m->build_index();
  return m;
}

std::shared_ptr<const scrivel::ScriptModule> bruno_variables_module() {
  static const std::shared_ptr<const scrivel::ScriptModule> module = [] {
    auto m = std::make_shared<scrivel::ScriptModule>();
    m->register_natives(bruno_variables_functions());
    m->build_index();
    return m;
  }();
  return module;
}

} // namespace

std::vector<scrivel::NativeFnDesc> host_registrations(EngineKind kind, bool with_http,
                                                      ScriptSyntax syntax) {
  const bool after = kind == EngineKind::after_response;
  std::vector<FunctionTable> before;
  if (!after)
    before.push_back(request_change_functions());
  before.push_back(variables_functions());
  const RuntimeFamily families[] = {
      {"register_cookie_api", {cookie_functions()}},
      {"register_js_object_model", {js_object_functions()}},
      {"register_chai_runtime", {chai_functions(), chai_json_word_functions()}},
      {"register_bruno_objects", {bruno::bruno_object_functions()}},
      {"register_crypto_js", {crypto_js_functions()}},
      {"register_moment_date_api", {moment_date_functions()}},
      {"register_lodash_api", {lodash_functions(), lodash_native_functions()}},
      {"register_js_builtins",
       {js_builtin_functions(), js_regex_functions(), js_buffer_functions(), js_set_functions(),
        js_map_functions()}},
  };
  const FunctionTable extras[] = {js_value_functions(),
                                  postman::legacy_helper_functions(),
                                  vault_functions(),
                                  chai_check_functions(),
                                  js_uri_functions(),
                                  js_date_object_functions(),
                                  script_text_functions(),
                                  random_functions(),
                                  helper_functions(),
                                  test_assert_functions(),
                                  postman::pm_object_functions(),
                                  postman::pm_runtime_functions(),
                                  postman::pm_sandbox_functions(),
                                  postman::pm_sdk_functions(),
                                  postman::pm_crypto_library_functions(),
                                  bruno::bruno_query_functions(),
                                  node::node_assert_functions(),
                                  node::node_url_functions(),
                                  node::node_xml_functions(),
                                  node::node_csv_functions(),
                                  node::node_axios_functions(),
                                  node::node_library_value_functions(),
                                  node::node_faker_functions(),
                                  schema::schema_functions()};
  std::vector<FunctionTable> rest = {event_loop_functions(), run_request_functions(),
                                     runner_control_functions(after)};
  if (with_http)
    rest.push_back(http_functions());
  return registrations_in_map_order(before, families, extras, rest,
                                    syntax == ScriptSyntax::postman);
}

std::shared_ptr<const scrivel::ScriptModule> host_module(EngineKind kind, bool with_http,
                                                         ScriptSyntax syntax) {
  // By kind, http and whether the map's Postman-only rows are in; each built when first
  // needed, as most processes run scripts of one or two of these.
  static std::array<std::once_flag, 8> once;
  static std::array<std::shared_ptr<const scrivel::ScriptModule>, 8> modules;
  const bool postman_rows = syntax == ScriptSyntax::postman;
  const std::size_t i =
      static_cast<std::size_t>(kind) * 4 + (with_http ? 2 : 0) + (postman_rows ? 1 : 0);
  std::call_once(once[i], [&] {
    modules[i] =
        build_module(kind, with_http, postman_rows ? ScriptSyntax::postman : ScriptSyntax::scrivel);
  });
  return modules[i];
}

std::unique_ptr<scrivel::Engine> build_script_engine(EngineKind kind,
                                                     std::shared_ptr<RunHandles> handles) {
  auto engine = std::make_unique<scrivel::Engine>();
  engine->limits.call_depth_limit = script_call_depth;
  // A translation nests deeper than the script it comes from; the reader bounds the script's.
  const bool translated = handles->setup->syntax != ScriptSyntax::scrivel;
  engine->limits.expr_depth_limit =
      translated ? bruno_script::kTranslationExprDepth : script_expr_depth;
  engine->limits.function_expr_depth_limit = engine->limits.expr_depth_limit;
  engine->limits.operations_limit =
      kind == EngineKind::before_request ? before_request_operations : after_response_operations;
  // A translated line is many operations, and a JavaScript script has no count of them: a long
  // test script or a loop over a large body must not stop at a count no peer has. The
  // deadline still bounds the time.
  if (translated)
    engine->limits.operations_limit *= translated_operations_factor;
  // The limits bound what one value holds in all (a list of big strings); the ceilings are
  // the cheap per-value checks as a value grows.
  engine->limits.string_size_limit = script_string_bytes;
  engine->limits.array_size_limit = script_array_items;
  engine->limits.map_size_limit = script_map_entries;
  engine->ceilings.string_bytes = script_string_bytes;
  engine->ceilings.array_items = script_array_items;
  engine->ceilings.map_entries = script_map_entries;
  // JavaScript's objects and arrays are shared, not copied, by assignment, arguments and
  // containers.
  // Their arrays read undefined past the end and grow on a store there; an object keyed by a
  // number keys by its text.
  if (handles->setup->syntax != ScriptSyntax::scrivel)
    engine->options |= scrivel::language_options::reference_containers |
                       scrivel::language_options::open_ended_arrays |
                       scrivel::language_options::text_map_keys;
  // Before a request http is always there; after it only with a sender.
  bool with_http = kind == EngineKind::before_request || handles->sender != nullptr;
  engine->base_modules.insert(engine->base_modules.begin() + 1,
                              host_module(kind, with_http, handles->setup->syntax));
  if (handles->setup->syntax == ScriptSyntax::bruno)
    engine->base_modules.insert(engine->base_modules.begin() + 1, bruno_variables_module());
  // The host modules are built once per process and never change.
  engine->fixed_modules = true;
  if (handles->setup->collection_root) {
    auto resolver = std::make_unique<scrivel::FileModuleResolver>();
    resolver->confine_to(*handles->setup->collection_root);
    resolver->set_base_directory(*handles->setup->collection_root);
    engine->set_import_resolver(std::move(resolver));
  } else {
    engine->set_import_resolver(std::make_unique<NoImports>());
  }
  // The print output of a request script is its console.
  std::weak_ptr<ScriptRunContext> context = handles->context;
  engine->on_print = [context](std::string_view text) {
    if (auto c = context.lock())
      c->with([&](RunState &s) { s.console_lines.emplace_back(text); });
  };
  engine->on_debug = [context](std::string_view text, std::string_view, scrivel::Position) {
    if (auto c = context.lock())
      c->with([&](RunState &s) { s.console_lines.push_back("[DEBUG] " + std::string(text)); });
  };
  std::shared_ptr<RunControl> control = handles->setup->control;
  engine->on_progress = [control](std::uint64_t ops) -> std::optional<scrivel::Dynamic> {
    if (const scrivel::ValueMeter *meter = scrivel::value_meter) {
      if (meter->text_bytes > script_run_text_bytes)
        return scrivel::Dynamic::from_text(script_run_too_large);
      if (meter->items > script_run_items)
        return scrivel::Dynamic::from_text(script_run_too_many_items);
    }
    if ((ops & 1023) != 0 || !control)
      return std::nullopt;
    if (auto reason = control->stop_reason())
      return scrivel::Dynamic::from_text(*reason);
    return std::nullopt;
  };
  engine->host_data = std::move(handles);
  return engine;
}

} // namespace selvor::script
