#include "scrivel/packages/callback_call.h"

#include "scrivel/func/script_function.h"
#include "scrivel/parser/parse_error.h"
#include "scrivel/tokenizer/reserved_words.h"
#include "scrivel/tokenizer/token.h"

#include <string>

namespace scrivel {

namespace {

bool names_missing_callback(const EvalError &e, std::string_view name) {
  return e.kind == ErrorKind::ErrorFunctionNotFound && std::string_view(e.text).starts_with(name);
}

} // namespace

// An exit inside a callback ends the script with its value; it is no failure to report. The
// source named is the running script's, not the built-in's own (which has none).
EvalErrorPtr wrap_callback_error(const CallContext &ctx, std::string_view member,
                                 EvalErrorPtr inner) {
  if (inner->kind == ErrorKind::Exit)
    return inner;
  return err_in_function_call(std::string(member), std::string(ctx.run_source()), std::move(inner),
                              {});
}

NativeResult call_callback(const CallContext &ctx, const FnPtr &f, std::string_view member,
                           CallbackShapes s) {
  // Each shape is built for its own call, copying only what it passes; a shape that no later
  // attempt needs takes its values over instead.
  auto method = [&](bool last) {
    std::vector<Dynamic> v;
    if (last) {
      v = std::move(s.method_args);
    } else {
      v.reserve(s.method_args.size());
      for (const Dynamic &d : s.method_args)
        v.push_back(d.clone());
    }
    return ctx.call_fn_ptr(f, s.object, v);
  };
  auto plain = [&](bool with_extra, bool last) {
    std::vector<Dynamic> v;
    v.reserve(s.plain_args.size() + 2);
    if (s.object_first)
      v.push_back(s.object->clone());
    for (Dynamic &d : s.plain_args)
      v.push_back(last ? std::move(d) : d.clone());
    if (with_extra)
      v.push_back(last ? std::move(*s.extra) : s.extra->clone());
    return ctx.call_fn_ptr(f, nullptr, v);
  };
  const bool has_method = s.object != nullptr;
  const std::size_t plain_count = s.plain_args.size() + (s.object_first ? 1 : 0);
  // A script body whose parameters fit one form runs in it; its errors (already naming the
  // closure or function) are not wrapped again. A body that fits none goes by name below.
  if (f.script_body && f.script_body->params.size() >= f.curried.size()) {
    const std::size_t n = f.script_body->params.size() - f.curried.size();
    if (has_method && n == s.method_args.size())
      return method(true);
    if (n == plain_count)
      return plain(false, true);
    if (s.extra && n == plain_count + 1)
      return plain(true, true);
  }
  NativeResult r;
  const std::string_view name = f.fn_name.view();
  if (has_method) {
    r = method(false);
    if (!r && names_missing_callback(*r.error(), name))
      r = plain(false, !s.extra);
  } else {
    r = plain(false, !s.extra);
  }
  if (!r && s.extra && names_missing_callback(*r.error(), name))
    r = plain(true, true);
  if (!r)
    return std::unexpected(wrap_callback_error(ctx, member, std::move(r.error())));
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
