#pragma once

#include <cstdint>
#include <string_view>

namespace selvor {

// The kinds of text field of the main window, in their fixed declared order.
enum class FieldKind : std::uint8_t {
  Url,                       // 0
  SidebarSearch,             // 1
  ResponseSearch,            // 2
  BodySearch,                // 3
  SettingsSearch,            // 4
  KeymapSearch,              // 5
  ThemeGallerySearch,        // 6
  ThemeSelectorSearch,       // 7
  WorkspaceSearch,           // 8
  EnvironmentSearch,         // 9
  ProjectPickerSearch,       // 10
  ParamKey,                  // 11
  ParamValue,                // 12
  HeaderKey,                 // 13
  HeaderValue,               // 14
  ParamDesc,                 // 15
  HeaderDesc,                // 16
  FormDesc,                  // 17
  MultipartDesc,             // 18
  PathParamValue,            // 19
  PathParamDesc,             // 20
  BulkEdit,                  // 21
  AuthUsername,              // 22
  AuthPassword,              // 23
  AuthToken,                 // 24
  AuthApiKeyName,            // 25
  AuthApiKeyValue,           // 26
  AuthOAuthAuthorizeUrl,     // 27
  AuthOAuthTokenUrl,         // 28
  AuthOAuthClientId,         // 29
  AuthOAuthClientSecret,     // 30
  AuthOAuthRedirectUri,      // 31
  AuthOAuthScope,            // 32
  AuthOAuthState,            // 33
  AuthOAuthRefreshUrl,       // 34
  AuthOAuthTokenPrefix,      // 35
  AuthOAuthTokenQueryKey,    // 36
  AuthOAuthParamName,        // 37
  AuthOAuthParamValue,       // 38
  AuthOAuthAccessToken,      // 39
  AuthOAuth1ConsumerKey,     // 40
  AuthOAuth1ConsumerSecret,  // 41
  AuthOAuth1Token,           // 42
  AuthOAuth1TokenSecret,     // 43
  AuthOAuth1Realm,           // 44
  AuthOAuth1PrivateKey,      // 45
  AuthOAuth1CallbackUrl,     // 46
  AuthOAuth1Verifier,        // 47
  AuthOAuth1Timestamp,       // 48
  AuthOAuth1Nonce,           // 49
  AuthOAuth1Version,         // 50
  AuthNtlmDomain,            // 51
  AuthEdgeGridAccessToken,   // 52
  AuthEdgeGridClientToken,   // 53
  AuthEdgeGridClientSecret,  // 54
  AuthEdgeGridBaseUrl,       // 55
  AuthEdgeGridHeadersToSign, // 56
  AuthEdgeGridMaxBodySize,   // 57
  AuthEdgeGridNonce,         // 58
  AuthEdgeGridTimestamp,     // 59
  AuthAwsAccessKey,          // 60
  AuthAwsSecretKey,          // 61
  AuthAwsSessionToken,       // 62
  AuthAwsRegion,             // 63
  AuthAwsService,            // 64
  AuthAwsProfileName,        // 65
  Body,                      // 66
  FormKey,                   // 67
  FormValue,                 // 68
  MultipartKey,              // 69
  MultipartValue,            // 70
  GraphQlQuery,              // 71
  GraphQlVariables,          // 72
  BinaryFilePath,            // 73
  ScriptPreRequest,          // 74
  ScriptAfterResponse,       // 75
  ScriptTests,               // 76
  ScopeScript,               // 77
  AssertExpression,          // 78
  AssertOperator,            // 79
  AssertValue,               // 80
  AssertDescription,         // 81
  SettingsMaxRedirects,      // 82
  SettingsTimeout,           // 83
  SettingsProxyUrl,          // 84
  CodeEditor,                // 85
  NewCollection,             // 86
  CollectionRename,          // 87
  FolderRename,              // 88
  RequestRename,             // 89
  EnvName,                   // 90
  EnvVarKey,                 // 91
  EnvVarValue,               // 92
  RequestVarKey,             // 93
  RequestVarValue,           // 94
  EnvCaptureName,            // 95
  EnvCaptureExpression,      // 96
  SyncRemoteUrl,             // 97
  SyncSecret,                // 98
  SyncEnvPassword,           // 99
  SyncEnvPasswordConfirm,    // 100
  SyncEnvUnlock,             // 101
  GitCommitMessage,          // 102
  GitBranchName,             // 103
  GitChanges,                // 104
  GitPickerQuery,            // 105
  GitStashMessage,           // 106
  GitGraphSearch,            // 107
  GitSecret,                 // 108
  OpenCollectionSearch,      // 109
  GitRemoteUrl,              // 110
  FeedbackTitle,             // 111
  FeedbackMessage,           // 112
  FeedbackEmail,             // 113
  YaakWorkspaceKey,          // 114
};

inline constexpr std::uint8_t field_kind_count = 115;

// One text field of the window: a kind and, for fields in a list of rows, the row.
struct FieldId {
  FieldKind kind = static_cast<FieldKind>(field_kind_count);
  std::uint64_t row = 0;

  // The resting value: no field.
  static constexpr FieldId none() { return FieldId{}; }
  constexpr bool is_none() const { return static_cast<std::uint8_t>(kind) >= field_kind_count; }
  friend constexpr bool operator==(const FieldId &, const FieldId &) = default;
};

constexpr FieldId field(FieldKind kind, std::uint64_t row = 0) { return FieldId{kind, row}; }

// The kind's name as declared ("Url", "SidebarSearch"); "None" for the resting value.
std::string_view field_kind_name(FieldKind kind);

} // namespace selvor
