#pragma once

#include "domain/documents/envelope.h"
#include "domain/records/session_tab.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// What the window of one workspace showed when it was last saved (kind "selvor-session").
struct SessionDocument {
  std::string kind = std::string(kind_session);
  std::uint32_t schema_version = current_schema_version;
  std::optional<std::string> active_request_tab_id;
  std::optional<std::string> active_environment_id;
  // Collection id to its selected environment id.
  TextMap collection_environment_ids;
  std::optional<std::string> project_collection_id;
  std::optional<SidebarView> sidebar_view;
  // Ascending byte order, no duplicates.
  std::vector<std::string> expanded_collections;
  std::optional<RequestPanelTab> request_panel;
  std::optional<ResponsePanelTab> response_panel;
  std::optional<ScriptTab> script_tab;
  std::optional<VarsTab> vars_tab;
  std::optional<EnvPanelTab> env_panel_tab;
  std::optional<std::string> env_editing_id;
  std::vector<SessionTab> tabs;
  std::vector<SessionRunnerTab> runner_tabs;
  std::optional<std::string> active_runner_id;

  // `active_runner_id` when one of the runner tabs has exactly that id, otherwise none.
  std::optional<std::string> restored_active_runner_id() const;

  bool operator==(const SessionDocument &) const = default;
};

JsonResult<void> read_into(JsonReader &reader, SessionDocument &out);
void write_value(JsonWriter &writer, const SessionDocument &session);

DocumentResult<SessionDocument> read_session_document_text(std::string_view text);
std::string write_session_document(const SessionDocument &session);

struct SessionLoad {
  // Every member and every tab that reads on its own is kept.
  SessionDocument document;
  std::optional<DocumentFailure> failure;
  // What could not be kept: "tab <id>: message", "runner tab <id>: message" or
  // "<member>: message".
  std::vector<std::string> dropped;

  bool preserve_file() const { return failure.has_value(); }
};

// Reads the session, keeping every tab and member that can be kept when the whole does not
// read. A document of another kind or schema version keeps nothing.
SessionLoad load_session_document(std::string_view text);

} // namespace selvor
