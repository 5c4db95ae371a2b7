#pragma once

#include "domain/records/enum_text.h"
#include "domain/records/request.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// One open runner tab of a session.
struct SessionRunnerTab {
  // "runner-tab-" and a counter.
  std::string id;
  std::string collection_id;
  std::optional<std::string> folder_id;
  std::vector<std::string> deselected;
  std::vector<std::string> collapsed_folders;
  // Placed before the request tab with this index; past the end means after the last one.
  std::uint64_t strip_index = 0;
  std::vector<std::string> opened_request_tab_ids;

  bool operator==(const SessionRunnerTab &) const = default;
};

enum class SidebarView : std::uint8_t { history, collections, project };
SELVOR_ENUM_TEXTS(SidebarView, "history", "collections", "project");

enum class RequestPanelTab : std::uint8_t {
  params,
  headers,
  auth,
  body,
  script,
  vars,
  settings,
  cookies
};
SELVOR_ENUM_TEXTS(RequestPanelTab, "params", "headers", "auth", "body", "script", "vars",
                  "settings", "cookies");

// One open request tab of a session.
struct SessionTab {
  // "request-tab-" and a counter.
  std::string id;
  RequestState request;
  std::optional<std::string> response_id;
  // Older name of the saved request id; written only when set.
  std::optional<std::string> project_request_id;
  std::optional<std::string> collection_id;
  std::optional<std::string> saved_request_id;
  // The request panel the tab showed; none in files written before each tab kept its own.
  std::optional<RequestPanelTab> request_panel{};

  // The saved request the tab edits: `saved_request_id`, or the older name in its place.
  const std::optional<std::string> &restored_saved_request_id() const {
    return saved_request_id ? saved_request_id : project_request_id;
  }

  bool operator==(const SessionTab &) const = default;
};

enum class ResponsePanelTab : std::uint8_t { body, headers, tests, visualizer, examples };
SELVOR_ENUM_TEXTS(ResponsePanelTab, "body", "headers", "tests", "visualizer", "examples");

enum class ScriptTab : std::uint8_t { assert_, pre, post, tests, shared };
SELVOR_ENUM_TEXTS(ScriptTab, "assert", "pre", "post", "tests", "shared");

enum class VarsTab : std::uint8_t { pre, post };
SELVOR_ENUM_TEXTS(VarsTab, "pre", "post");

enum class EnvPanelTab : std::uint8_t { folder, collection, global };
SELVOR_ENUM_TEXTS(EnvPanelTab, "folder", "collection", "global");

} // namespace selvor
