/*
 * Turns a filled-in feedback form into the Markdown report and JSON body of a submission, and
 * turns the server's reply into a reference or an error message. feedback_report_json is the outer
 * step: it derives the folder name and embeds the result of feedback_report_text as one string. No
 * state is kept between calls, and nothing here reads files or uses the network.
 */
#include "domain/feedback/feedback_report.h"

#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/opencollection/item_names.h"
#include "domain/text/blank.h"
#include "domain/update/release_feed.h"

#include <fmt/format.h>

namespace selvor {

std::string feedback_environment(std::string_view version) {
  return fmt::format("Selvor {} on {} ({})", version, update_os, update_arch);
}

// The slug is cut to at most 48 bytes, at the last dash within them so that a word isn't split; a
// slug without a dash there is cut at 48. If nothing is left of the title, the stamp stands alone
// without a trailing dash.
std::string feedback_folder_name(std::string_view title, std::string_view stamp) {
  std::string slug = opencollection::slugify(title);
  if (slug.size() > 48) {
    auto dash = slug.substr(0, 48).rfind('-');
    slug.resize(dash == std::string::npos ? 48 : dash);
    while (!slug.empty() && slug.back() == '-')
      slug.pop_back();
  }
  return slug.empty() ? std::string(stamp) : fmt::format("{}-{}", stamp, slug);
}

// Builds a plain ASCII name: position 0 with "My shot (1).png" gives "1-My-shot-1-.png". The space
// and the bracket after "shot" share one dash, because a replacement is skipped when the name
// already ends in one.
std::string feedback_attachment_name(std::size_t position, const std::filesystem::path &path) {
  std::string name;
  auto last = path.filename();
  if (!last.empty() && last != "." && last != "..")
    for (char c : last.string()) {
      bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
      if (keep)
        name += c;
      else if (!name.ends_with('-'))
        name += '-';
    }
  // Strips dashes and dots from both ends, so ".env" becomes "env". A name made of nothing else
  // becomes empty and gets the fallback below.
  std::size_t a = name.find_first_not_of("-.");
  std::size_t b = name.find_last_not_of("-.");
  name = a == std::string::npos ? std::string() : name.substr(a, b - a + 1);
  if (name.empty())
    name = "screenshot";
  // The one-based position keeps two attachments apart even when their cleaned names are equal.
  return fmt::format("{}-{}", position + 1, name);
}

std::string feedback_report_text(const FeedbackReport &r, std::string_view environment) {
  auto email = trim_unicode(r.email);
  std::string t = fmt::format("# {}\n\n{}\n\n## Contact\n\n", trim_unicode(r.title),
                              trim_unicode(r.description));
  t += email.empty() ? std::string("No email given — this report can't be replied to.\n")
                     : fmt::format("{}\n", email);
  if (!r.screenshot_names.empty()) {
    t += "\n## Screenshots\n\n";
    for (std::size_t i = 0; i < r.screenshot_names.size(); ++i)
      t += fmt::format("{}. `screenshots/{}` — picked from `{}`\n", i + 1,
                       feedback_attachment_name(i, r.screenshot_names[i]), r.screenshot_names[i]);
  }
  t += fmt::format("\n## Environment\n\n- {}\n- Submitted {}\n", environment, r.submitted_at);
  return t;
}

// Attachment names are written as given. They match the list inside the report only if the caller
// made them with feedback_attachment_name, in the order of screenshot_names.
std::string feedback_report_json(const FeedbackReport &r, std::string_view environment,
                                 const std::vector<FeedbackAttachment> &attachments) {
  JsonWriter w(JsonLayout::compact);
  w.begin_object();
  w.key("folder");
  w.string(feedback_folder_name(trim_unicode(r.title), r.folder_stamp));
  w.key("title");
  w.string(trim_unicode(r.title));
  w.key("email");
  w.string(trim_unicode(r.email));
  w.key("submitted_at");
  w.string(r.submitted_at);
  w.key("environment");
  w.string(environment);
  w.key("report");
  w.string(feedback_report_text(r, environment));
  w.key("screenshots");
  w.begin_array();
  for (const auto &a : attachments) {
    w.begin_object();
    w.key("name");
    w.string(a.name);
    w.key("data");
    w.string(a.data);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

// Any 2xx status counts as success, even with a body that isn't JSON: the reference is then
// "location", else "id", else the endpoint itself.
FeedbackAnswer read_feedback_answer(std::uint16_t status, std::string_view body,
                                    std::string_view endpoint) {
  auto json = parse_json(body);
  auto member = [&](const char *name) -> const std::string * {
    if (!json || !json->is_object())
      return nullptr;
    const JsonValue *v = json->find(name);
    return v && v->is_string() ? &v->text() : nullptr;
  };
  if (status >= 200 && status <= 299) {
    if (auto *loc = member("location"))
      return {true, *loc};
    if (auto *id = member("id"))
      return {true, *id};
    return {true, std::string(endpoint)};
  }
  if (auto *error = member("error"))
    return {false, error->empty()
                       ? fmt::format("the feedback server answered {}", status)
                       : fmt::format("the feedback server answered {}: {}", status, *error)};
  std::string text(trim_unicode(body));
  std::size_t chars = 0;
  // Counts only bytes that begin a UTF-8 character and cuts where the 201st begins, so no
  // character is split. With 250 two-byte letters the cut falls at byte 400.
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == 200) {
      text.resize(i);
      break;
    }
  return {false, text.empty() ? fmt::format("the feedback server answered {}", status)
                              : fmt::format("the feedback server answered {}: {}", status, text)};
}

} // namespace selvor
