#include "scrivel/packages/callback_call.h"

#include "scrivel/func/script_function.h"
#include "scrivel/parser/parse_error.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/tokenizer/token.h"

#include <string>

namespace scrivel {

namespace {

std::vector<Dynamic> copies(const std::vector<Dynamic> &v) {
  std::vector<Dynamic> out;
  out.reserve(v.size() + 1);
  for (const Dynamic &d : v)
    out.push_back(d.clone());
  return out;
}

bool names_missing_callback(const EvalError &e, std::string_view name) {
  return e.kind == ErrorKind::ErrorFunctionNotFound && std::string_view(e.text).starts_with(name);
}

// An exit inside a callback ends the script with its value; it is no failure to report.
EvalErrorPtr wrap(const CallContext &ctx, std::string_view member, EvalErrorPtr inner) {
  if (inner->kind == ErrorKind::Exit)
    return inner;
  return err_in_function_call(std::string(member),
                              ctx.source ? std::string(ctx.source->view()) : std::string(),
                              std::move(inner), {});
}

} // namespace

NativeResult call_callback(const CallContext &ctx, const FnPtr &f, std::string_view member,
                           CallbackShapes s) {
  auto method = [&] {
    std::vector<Dynamic> v = copies(s.method_args);
    return ctx.call_fn_ptr(f, s.object, v);
  };
  auto plain = [&] {
    std::vector<Dynamic> v = copies(s.plain_args);
    return ctx.call_fn_ptr(f, nullptr, v);
  };
  auto with_extra = [&] {
    std::vector<Dynamic> v = copies(s.plain_args);
    v.push_back(s.extra->clone());
    return ctx.call_fn_ptr(f, nullptr, v);
  };
  // A script body whose parameters fit one form runs in it; its errors (already naming the
  // closure or function) are not wrapped again. A body that fits none goes by name below.
  if (f.script_body && f.script_body->params.size() >= f.curried.size()) {
    const std::size_t n = f.script_body->params.size() - f.curried.size();
    if (s.object && n == s.method_args.size())
      return method();
    if (n == s.plain_args.size())
      return plain();
    if (s.extra && n == s.plain_args.size() + 1)
      return with_extra();
  }
  NativeResult r;
  const std::string_view name = f.fn_name.view();
  // Without an object (zip) there is no method form: the plain arguments come first, and
  // then only the extra one is added.
  r = s.object ? method() : plain();
  if (!r && s.object && names_missing_callback(*r.error(), name))
    r = plain();
  if (!r && s.extra && names_missing_callback(*r.error(), name))
    r = with_extra();
  if (!r)
    return std::unexpected(wrap(ctx, member, std::move(r.error())));
  return r;
}

bool callback_accepts(const Dynamic &v) noexcept {
  const Dynamic *x = v.is_shared() ? v.peek_shared() : &v;
  return x && x->is_bool() && x->as_bool();
}

std::expected<FnPtr, EvalErrorPtr> fn_ptr_from_name(std::string_view text) {
  const bool reserved =
      lookup_reserved_word(text).reserved || token_from_syntax(text) != TokenKind::NoToken;
  if (reserved)
    return std::unexpected(parse_error_kind_into_eval_error(
        ParseErrorKind::of(ParseErrorKindTag::Reserved, std::string(text)), {}));
  if (!is_valid_identifier(text))
    return std::unexpected(
        EvalError::with_text(ErrorKind::ErrorFunctionNotFound, std::string(text)));
  FnPtr f;
  f.fn_name = ImmutableString(text);
  return f;
}

} // namespace scrivel
