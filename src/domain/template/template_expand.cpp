/*
 * Replaces placeholders in texts, in whole requests and in variable rows, and reports which
 * placeholders would resolve. Finding the spans, parsing the inner text and looking the name up
 * are separate steps, shared by expansion and by the two functions that only inspect. A
 * placeholder without a value is copied back as written rather than dropped. For variables in a
 * context's folder and request rows, `expand_request_layers` has to run before the request is
 * expanded, since values are inserted without a second scan.
 */
#include "domain/dynamic/dynamic_variables.h"
#include "domain/template/template.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

#include <utility>

namespace selvor {

namespace {

// Meant for the two variable kinds; callers check the kind first. The view points into the rows of
// `context`, so copy it before those change.
std::optional<std::string_view> lookup(const ParsedPlaceholder &p, const VariableContext &context) {
  return p.kind == PlaceholderKind::EnvironmentQualified ? lookup_dotted_variable(context, p.name)
                                                         : lookup_variable(context, p.name);
}

// Texts without an opening pair are left untouched, which spares a rebuild of large bodies.
// Otherwise the result is built as a new string before it replaces `text`.
void expand_in_place(std::string &text, const CapturedTime &now, const VariableContext &context) {
  if (text.find("{{") == std::string::npos)
    return;
  text = expand_template(text, now, context);
}

void expand_rows(std::vector<KeyValue> &rows, const CapturedTime &now,
                 const VariableContext &context) {
  for (auto &row : rows) {
    expand_in_place(row.key, now, context);
    expand_in_place(row.value, now, context);
  }
}

// The fields are listed by hand, so a text field added to `AuthState` keeps its placeholders as
// written until it is added here too.
void expand_auth(AuthState &a, const CapturedTime &now, const VariableContext &context) {
  // Every text field but `unsupported_scheme` and the stored token.
  for (std::string *field : {&a.username,
                             &a.password,
                             &a.token,
                             &a.api_key_name,
                             &a.api_key_value,
                             &a.aws_access_key,
                             &a.aws_secret_key,
                             &a.aws_session_token,
                             &a.aws_region,
                             &a.aws_service,
                             &a.aws_profile_name,
                             &a.oauth1_consumer_key,
                             &a.oauth1_consumer_secret,
                             &a.oauth1_token,
                             &a.oauth1_token_secret,
                             &a.oauth1_realm,
                             &a.oauth1_private_key,
                             &a.oauth1_callback_url,
                             &a.oauth1_verifier,
                             &a.oauth1_timestamp,
                             &a.oauth1_nonce,
                             &a.oauth1_version,
                             &a.ntlm_domain,
                             &a.edgegrid_access_token,
                             &a.edgegrid_client_token,
                             &a.edgegrid_client_secret,
                             &a.edgegrid_base_url,
                             &a.edgegrid_headers_to_sign,
                             &a.edgegrid_max_body_size,
                             &a.edgegrid_nonce,
                             &a.edgegrid_timestamp,
                             &a.oauth2.authorize_url,
                             &a.oauth2.access_token_url,
                             &a.oauth2.client_id,
                             &a.oauth2.client_secret,
                             &a.oauth2.redirect_uri,
                             &a.oauth2.scope,
                             &a.oauth2.state,
                             &a.oauth2.refresh_token_url,
                             &a.oauth2.token_header_prefix,
                             &a.oauth2.token_query_key}) {
    expand_in_place(*field, now, context);
  }
  for (auto &param : a.oauth2.params) {
    expand_in_place(param.name, now, context);
    expand_in_place(param.value, now, context);
  }
}

// Works on a copy and expands values, not keys, so the name a row is found by stays as typed.
// Disabled rows keep their raw value and their place in the list.
std::vector<EnvVar> expand_variable_rows(const std::vector<EnvVar> &rows, const CapturedTime &now,
                                         const VariableContext &context) {
  std::vector<EnvVar> out = rows;
  for (auto &row : out) {
    if (row.enabled)
      expand_in_place(row.value, now, context);
  }
  return out;
}

} // namespace

std::optional<std::string> expand_placeholder(std::string_view inner, const CapturedTime &now,
                                              const VariableContext &context) {
  const ParsedPlaceholder p = parse_placeholder(inner);
  switch (p.kind) {
  case PlaceholderKind::Invalid:
    return std::nullopt;
  case PlaceholderKind::Dynamic:
    // Nothing is remembered between calls: a dynamic variable used twice in a text is asked for
    // twice.
    return dynamic_variable_value(p.name, now, system_random_fill);
  case PlaceholderKind::Variable:
  case PlaceholderKind::EnvironmentQualified:
    // A row with an empty value is still a hit: it yields empty text, and the default after the
    // colon is not used.
    if (const auto value = lookup(p, context))
      return std::string(*value);
    // For variables the suffix is the default: an unknown "{{host:localhost}}" gives "localhost",
    // "{{host:}}" gives empty text, and "{{host}}" gives none.
    return p.suffix;
  case PlaceholderKind::Now:
    // Passing no day offset, rather than 0, is what makes a plain "{{now}}" print the time as well
    // as the date.
    return format_placeholder_date(now, p.utc, std::nullopt, p.suffix);
  case PlaceholderKind::Date:
    return format_placeholder_date(now, p.utc, p.day_offset, p.suffix);
  }
  return std::nullopt;
}

std::string expand_template(std::string_view text, const CapturedTime &now,
                            const VariableContext &context) {
  const auto spans = find_template_spans(text);
  if (spans.empty())
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto &span : spans) {
    out.append(text.substr(at, span.start - at));
    // Drops the two braces on either side: "{{a}}" at 0 to 5 leaves one character from 2. A span
    // is at least four long, as its close is searched for after the opener, so the length cannot
    // go below zero.
    const auto inner = text.substr(span.start + 2, span.end - span.start - 4);
    if (const auto value = expand_placeholder(inner, now, context)) {
      out += *value;
    } else {
      out.append(text.substr(span.start, span.end - span.start));
    }
    at = span.end;
  }
  out.append(text.substr(at));
  return out;
}

// Expands a copy, so the caller's request keeps its placeholders.
RequestState expand_request_templates(const RequestState &request, const CapturedTime &now,
                                      const VariableContext &context) {
  RequestState out = request;
  for (std::string *field : {&out.url, &out.body, &out.graphql.query, &out.graphql.variables,
                             &out.binary_file, &out.settings.proxy_url}) {
    expand_in_place(*field, now, context);
  }
  expand_rows(out.params, now, context);
  expand_rows(out.path_params, now, context);
  // Takes the expanded request together with the path rows as first written, so it must follow the
  // expansion of those rows.
  send_emptied_path_params(out, request.path_params);
  expand_rows(out.headers, now, context);
  expand_rows(out.form_params, now, context);
  for (auto &part : out.multipart_params) {
    expand_in_place(part.key, now, context);
    expand_in_place(part.value, now, context);
  }
  expand_auth(out.auth, now, context);
  return out;
}

// Both lists are taken out of the context before anything is expanded, so a folder row cannot see
// itself: a folder row `host` with "{{host}}/v1" takes `host` from a lower layer instead of
// recursing. The folder rows must be put back before the request rows are expanded, or those would
// miss the folder's values.
void expand_request_layers(VariableContext &context, const CapturedTime &now) {
  std::vector<EnvVar> folder = std::exchange(context.folder_variables, {});
  std::vector<EnvVar> request = std::exchange(context.request_variables, {});
  context.folder_variables = expand_variable_rows(folder, now, context);
  context.request_variables = expand_variable_rows(request, now, context);
}

// Follows the same kinds as `expand_placeholder` but produces no values, so marking spans draws no
// random data.
std::vector<TemplateSpan> classify_template_spans(std::string_view text,
                                                  const VariableContext &context) {
  auto spans = find_template_spans(text);
  for (auto &span : spans) {
    const auto p = parse_placeholder(text.substr(span.start + 2, span.end - span.start - 4));
    switch (p.kind) {
    case PlaceholderKind::Date:
    case PlaceholderKind::Now:
    case PlaceholderKind::Dynamic:
      span.resolves = true;
      break;
    case PlaceholderKind::Invalid:
      span.resolves = false;
      break;
    case PlaceholderKind::Variable:
    case PlaceholderKind::EnvironmentQualified:
      // A default is enough to resolve, even an empty one, and then no lookup is made.
      span.resolves = p.suffix.has_value() || lookup(p, context).has_value();
      break;
    }
  }
  return spans;
}

std::optional<UnresolvedVariable> unresolved_placeholder_variable(std::string_view inner,
                                                                  const VariableContext &context) {
  const auto p = parse_placeholder(inner);
  // A suffix is either a date format or a default value, so in both cases no variable is missing.
  if (p.suffix)
    return std::nullopt;
  if (p.kind != PlaceholderKind::Variable && p.kind != PlaceholderKind::EnvironmentQualified) {
    return std::nullopt;
  }
  if (lookup(p, context))
    return std::nullopt;
  if (p.kind == PlaceholderKind::Variable)
    return UnresolvedVariable{p.name, true};
  // The environments `lookup_dotted_variable` answers from, in its order: a name added
  // anywhere else would never make this placeholder resolve.
  if (const auto dot = p.name.find('.'); dot != std::string::npos) {
    const std::string_view prefix = std::string_view(p.name).substr(0, dot);
    for (const auto *list : {&context.collection_environments, &context.global_environments})
      for (const auto &environment : *list)
        if (iequals_ascii(environment.name, prefix))
          return UnresolvedVariable{p.name.substr(dot + 1), false};
  }
  // The prefix names no environment, so the dot belongs to the name: "{{env.api.url}}" is reported
  // as `api.url`.
  return UnresolvedVariable{p.name, true};
}

} // namespace selvor
