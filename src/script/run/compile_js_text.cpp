#include "script/run/compile_js_text.h"

#include "script/js/js_object_model.h"
#include "script/postman/pm_object.h"

namespace selvor::domain::script {

namespace {

using postman::PmClass;
using postman::PmHandle;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;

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

constexpr std::uint16_t strict_variables = 0x080;
constexpr std::string_view undefined_prefix = "Undefined variable: ";
// Enough for any script a person writes; past it the plain compile decides.
constexpr int most_names = 64;

} // namespace

std::expected<std::shared_ptr<const scrivel::Program>, scrivel::EvalErrorPtr>
compile_js_text(scrivel::Engine &engine, std::string_view text, scrivel::Scope &scope,
                bool postman_style) {
  const std::uint16_t saved = engine.options;
  engine.options = static_cast<std::uint16_t>(saved | strict_variables);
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
    scope.push(name, postman::pm_value(std::make_shared<UndefinedName>(name, postman_style)));
  }
  engine.options = saved;
  return engine.compile(text, &scope);
}

} // namespace selvor::domain::script
