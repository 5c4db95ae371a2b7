/*
 * Normalises a stored document of a kind known only at run time. The text is first checked as
 * JSON, then scanned for its `kind`, and that string selects the type through which it is read and
 * written again. Errors from each step come back as text.
 */
#include "domain/documents/stored_document.h"

#include "domain/documents/profile.h"
#include "domain/documents/session_document.h"
#include "domain/documents/settings_document.h"
#include "domain/documents/stored_response_document.h"
#include "domain/documents/ui_document.h"
#include "domain/records/stored_response_json.h"

#include <fmt/format.h>

namespace selvor {

namespace {

// Reading includes the envelope check for `kind`, so a text that has the right kind but fails that
// check is refused and not rewritten.
template <class T>
std::expected<std::string, Error> rewrite(std::string_view text, std::string_view kind) {
  auto document = read_stored_document<T>(text, kind);
  if (!document)
    return std::unexpected(document.error().text());
  return write_stored_document(*document);
}

// The `kind` member of an object text, when it reads.
std::optional<std::string> kind_of(std::string_view text) {
  JsonReader reader(text);
  if (!reader.begin_object())
    return std::nullopt;
  // Stops at the first `kind`, leaving the rest of the text unread. The end of the object, a
  // reading error and a `kind` that is not a string all give nullopt.
  for (;;) {
    auto key = reader.next_key();
    if (!key || !*key)
      return std::nullopt;
    if (**key == "kind") {
      auto kind = reader.read_string();
      return kind ? std::optional(std::move(*kind)) : std::nullopt;
    }
    if (!reader.skip_value())
      return std::nullopt;
  }
}

} // namespace

std::expected<std::string, Error> rewrite_stored_document(std::string_view text) {
  // Comes first so that broken syntax anywhere is reported as such, even after the `kind` member.
  if (auto syntax = parse_json(text); !syntax)
    return std::unexpected(syntax.error().text());
  const std::optional<std::string> kind = kind_of(text);
  if (!kind) {
    // Let a reader name what is missing or wrong.
    JsonReader reader(text);
    // The manifest only serves to produce an error message; what it reads is thrown away.
    ProfileManifest scratch;
    auto read = read_into(reader, scratch);
    return std::unexpected(read ? std::string("missing field `kind`") : read.error().text());
  }
  if (*kind == kind_profile)
    return rewrite<ProfileManifest>(text, kind_profile);
  if (*kind == kind_settings)
    return rewrite<SettingsDocument>(text, kind_settings);
  if (*kind == kind_ui)
    return rewrite<UiDocument>(text, kind_ui);
  if (*kind == kind_session)
    return rewrite<SessionDocument>(text, kind_session);
  if (*kind == kind_local_session)
    return rewrite<LocalSessionDocument>(text, kind_local_session);
  if (*kind == kind_workspace)
    return rewrite<WorkspaceDocument>(text, kind_workspace);
  if (*kind == kind_response)
    return rewrite<StoredResponse>(text, kind_response);
  if (*kind == kind_response_refs)
    return rewrite<ResponseRefs>(text, kind_response_refs);
  return std::unexpected(fmt::format("unknown document kind {}", *kind));
}

} // namespace selvor
