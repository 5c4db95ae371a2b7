#include "domain/import/postman/postman_events.h"

#include "domain/text/blank.h"

namespace selvor::importing {

PostmanEventScripts::PostmanEventScripts(const JsonValue *events) {
  if (events && events->is_array())
    members_ = &events->items();
}

namespace {

// A script written on Windows holds CR LF line ends: kept, the file could only hold it as one
// escaped line, and every later edit would be a diff of that line.
std::string with_lf_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      out += text[i];
  return out;
}

// The script text of one member, or none when the member carries no usable script.
std::optional<std::string> event_script_text(const JsonValue &member) {
  const JsonValue *script = member.find("script");
  if (!script || !script->is_object())
    return std::nullopt;
  const JsonValue *exec = script->find("exec");
  if (!exec)
    return std::nullopt;
  if (exec->is_string()) {
    if (is_blank(exec->text()))
      return std::nullopt;
    return with_lf_line_ends(exec->text());
  }
  if (!exec->is_array())
    return std::nullopt;
  std::optional<std::string> joined;
  for (const JsonValue &line : exec->items()) {
    if (!line.is_string())
      continue;
    if (joined)
      *joined += '\n';
    else
      joined.emplace();
    *joined += line.text();
  }
  if (joined)
    *joined = with_lf_line_ends(*joined);
  return joined;
}

} // namespace

std::optional<PostmanEventScript> PostmanEventScripts::next() {
  while (members_ && at_ < members_->size()) {
    const JsonValue &member = (*members_)[at_++];
    if (!member.is_object())
      continue;
    std::string listen;
    if (const JsonValue *l = member.find("listen"))
      listen = json_value_text(*l);
    if (auto text = event_script_text(member))
      return PostmanEventScript{std::move(listen), std::move(*text)};
  }
  return std::nullopt;
}

std::vector<PostmanEventScript> postman_event_scripts(const JsonValue *events) {
  std::vector<PostmanEventScript> out;
  PostmanEventScripts walk(events);
  while (auto pair = walk.next())
    out.push_back(std::move(*pair));
  return out;
}

} // namespace selvor::importing
