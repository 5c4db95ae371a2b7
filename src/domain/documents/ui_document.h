#pragma once

#include "domain/documents/envelope.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {

// The machine's window layout (kind "selvor-ui").
struct UiDocument {
  std::string kind = std::string(kind_ui);
  std::uint32_t schema_version = current_schema_version;
  std::optional<float> sidebar_width;
  bool sidebar_collapsed = false;
  std::optional<float> code_panel_width;
  bool code_panel_open = false;
  std::optional<float> env_panel_width;
  std::optional<float> sync_panel_width;
  std::optional<float> response_split_fraction;
  bool env_panel_open = false;
  bool response_hidden = false;

  bool operator==(const UiDocument &) const = default;
};

// A feedback report typed but not sent yet: this machine's, as its screenshot paths are.
struct FeedbackDraft {
  std::string title;
  std::string description;
  std::string email;
  std::vector<std::string> screenshots;

  bool operator==(const FeedbackDraft &) const = default;
};

// Which workspace was active, and the feedback draft (kind "selvor-local-session").
struct LocalSessionDocument {
  std::string kind = std::string(kind_local_session);
  std::uint32_t schema_version = current_schema_version;
  std::optional<std::string> active_workspace;
  // Written only while there is one.
  std::optional<FeedbackDraft> feedback_draft;

  bool operator==(const LocalSessionDocument &) const = default;
};

JsonResult<void> read_into(JsonReader &reader, UiDocument &out);
JsonResult<void> read_into(JsonReader &reader, FeedbackDraft &out);
JsonResult<void> read_into(JsonReader &reader, LocalSessionDocument &out);
void write_value(JsonWriter &writer, const UiDocument &ui);
void write_value(JsonWriter &writer, const FeedbackDraft &draft);
void write_value(JsonWriter &writer, const LocalSessionDocument &session);

DocumentResult<UiDocument> read_ui_document(std::string_view text);
DocumentResult<LocalSessionDocument> read_local_session_document(std::string_view text);

} // namespace selvor
