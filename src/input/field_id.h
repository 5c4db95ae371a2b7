#pragma once

#include "gui/element/element_id.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace selvor {

// The kinds of text field of the main window, in their fixed declared order.
enum class FieldKind : std::uint8_t {
  Url,
  SidebarSearch,
  ResponseSearch,
  BodySearch,
  SettingsSearch,
  KeymapSearch,
  ThemeGallerySearch,
  ThemeSelectorSearch,
  WorkspaceSearch,
  EnvironmentSearch,
  ProjectPickerSearch,
  ParamKey,
  ParamValue,
  HeaderKey,
  HeaderValue,
  ParamDesc,
  HeaderDesc,
  FormDesc,
  MultipartDesc,
  PathParamValue,
  PathParamDesc,
  BulkEdit,
  AuthUsername,
  AuthPassword,
  AuthToken,
  AuthApiKeyName,
  AuthApiKeyValue,
  AuthOAuthAuthorizeUrl,
  AuthOAuthTokenUrl,
  AuthOAuthClientId,
  AuthOAuthClientSecret,
  AuthOAuthRedirectUri,
  AuthOAuthScope,
  AuthOAuthState,
  AuthOAuthRefreshUrl,
  AuthOAuthTokenPrefix,
  AuthOAuthTokenQueryKey,
  AuthOAuthParamName,
  AuthOAuthParamValue,
  AuthOAuthAccessToken,
  AuthOAuth1ConsumerKey,
  AuthOAuth1ConsumerSecret,
  AuthOAuth1Token,
  AuthOAuth1TokenSecret,
  AuthOAuth1Realm,
  AuthOAuth1PrivateKey,
  AuthOAuth1CallbackUrl,
  AuthOAuth1Verifier,
  AuthOAuth1Timestamp,
  AuthOAuth1Nonce,
  AuthOAuth1Version,
  AuthNtlmDomain,
  AuthEdgeGridAccessToken,
  AuthEdgeGridClientToken,
  AuthEdgeGridClientSecret,
  AuthEdgeGridBaseUrl,
  AuthEdgeGridHeadersToSign,
  AuthEdgeGridMaxBodySize,
  AuthEdgeGridNonce,
  AuthEdgeGridTimestamp,
  AuthAwsAccessKey,
  AuthAwsSecretKey,
  AuthAwsSessionToken,
  AuthAwsRegion,
  AuthAwsService,
  AuthAwsProfileName,
  Body,
  FormKey,
  FormValue,
  MultipartKey,
  MultipartValue,
  GraphQlQuery,
  GraphQlVariables,
  BinaryFilePath,
  ScriptPreRequest,
  ScriptAfterResponse,
  ScriptTests,
  ScopeScript,
  AssertExpression,
  AssertOperator,
  AssertValue,
  AssertDescription,
  SettingsMaxRedirects,
  SettingsTimeout,
  SettingsProxyUrl,
  CodeEditor,
  NewCollection,
  CollectionRename,
  FolderRename,
  RequestRename,
  EnvName,
  EnvVarKey,
  EnvVarValue,
  RequestVarKey,
  RequestVarValue,
  EnvCaptureName,
  EnvCaptureExpression,
  SyncRemoteUrl,
  SyncSecret,
  SyncEnvPassword,
  SyncEnvPasswordConfirm,
  SyncEnvUnlock,
  GitCommitMessage,
  GitBranchName,
  GitChanges,
  GitPickerQuery,
  GitStashMessage,
  GitGraphSearch,
  GitSecret,
  OpenCollectionSearch,
  GitRemoteUrl,
  FeedbackTitle,
  FeedbackMessage,
  FeedbackEmail,
  YaakWorkspaceKey,
  None, // 115: no field
};

inline constexpr std::uint8_t field_kind_count = 115;

// The phase of a collection or folder script.
enum class ScriptPhase : std::uint8_t { BeforeRequest, AfterResponse, Tests };

// The identity of one text field: a kind, a row for row cells, a phase for scope scripts.
struct FieldId {
  FieldKind kind = FieldKind::None;
  std::uint64_t row = 0; // the row, or the ScriptPhase of ScopeScript

  static constexpr FieldId none() { return {}; }
  static constexpr FieldId of(FieldKind k) { return {k, 0}; }
  static constexpr FieldId at_row(FieldKind k, std::uint64_t r) { return {k, r}; }
  static constexpr FieldId scope_script(ScriptPhase p) {
    return {FieldKind::ScopeScript, static_cast<std::uint64_t>(p)};
  }
  constexpr bool is_none() const { return static_cast<std::uint8_t>(kind) >= field_kind_count; }

  // Kind and, where the kind carries one, payload; the payload of other kinds is ignored.
  friend bool operator==(const FieldId &a, const FieldId &b);
};

bool field_id_eq(const FieldId &a, const FieldId &b);
bool field_kind_has_row(FieldKind kind);
// The kind's name as declared ("Url", "SidebarSearch"); "None" for the resting value.
std::string_view field_kind_name(FieldKind kind);

// The element id of the field: "field" and the number of its kind (rows added).
gui::ElementId field_element_id(const FieldId &id);

constexpr FieldId field(FieldKind kind, std::uint64_t row = 0) { return FieldId{kind, row}; }

struct FieldIdHash {
  std::size_t operator()(const FieldId &id) const;
};

} // namespace selvor
