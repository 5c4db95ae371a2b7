#include "input/field_id.h"

#include <array>

namespace selvor {
namespace {

constexpr std::array<std::string_view, std::size_t{field_kind_count}> kind_names{{
    "Url",
    "SidebarSearch",
    "ResponseSearch",
    "BodySearch",
    "SettingsSearch",
    "KeymapSearch",
    "ThemeGallerySearch",
    "ThemeSelectorSearch",
    "WorkspaceSearch",
    "EnvironmentSearch",
    "ProjectPickerSearch",
    "ParamKey",
    "ParamValue",
    "HeaderKey",
    "HeaderValue",
    "ParamDesc",
    "HeaderDesc",
    "FormDesc",
    "MultipartDesc",
    "PathParamValue",
    "PathParamDesc",
    "BulkEdit",
    "AuthUsername",
    "AuthPassword",
    "AuthToken",
    "AuthApiKeyName",
    "AuthApiKeyValue",
    "AuthOAuthAuthorizeUrl",
    "AuthOAuthTokenUrl",
    "AuthOAuthClientId",
    "AuthOAuthClientSecret",
    "AuthOAuthRedirectUri",
    "AuthOAuthScope",
    "AuthOAuthState",
    "AuthOAuthRefreshUrl",
    "AuthOAuthTokenPrefix",
    "AuthOAuthTokenQueryKey",
    "AuthOAuthParamName",
    "AuthOAuthParamValue",
    "AuthOAuthAccessToken",
    "AuthOAuth1ConsumerKey",
    "AuthOAuth1ConsumerSecret",
    "AuthOAuth1Token",
    "AuthOAuth1TokenSecret",
    "AuthOAuth1Realm",
    "AuthOAuth1PrivateKey",
    "AuthOAuth1CallbackUrl",
    "AuthOAuth1Verifier",
    "AuthOAuth1Timestamp",
    "AuthOAuth1Nonce",
    "AuthOAuth1Version",
    "AuthNtlmDomain",
    "AuthEdgeGridAccessToken",
    "AuthEdgeGridClientToken",
    "AuthEdgeGridClientSecret",
    "AuthEdgeGridBaseUrl",
    "AuthEdgeGridHeadersToSign",
    "AuthEdgeGridMaxBodySize",
    "AuthEdgeGridNonce",
    "AuthEdgeGridTimestamp",
    "AuthAwsAccessKey",
    "AuthAwsSecretKey",
    "AuthAwsSessionToken",
    "AuthAwsRegion",
    "AuthAwsService",
    "AuthAwsProfileName",
    "Body",
    "FormKey",
    "FormValue",
    "MultipartKey",
    "MultipartValue",
    "GraphQlQuery",
    "GraphQlVariables",
    "BinaryFilePath",
    "ScriptPreRequest",
    "ScriptAfterResponse",
    "ScriptTests",
    "ScopeScript",
    "AssertExpression",
    "AssertOperator",
    "AssertValue",
    "AssertDescription",
    "SettingsMaxRedirects",
    "SettingsTimeout",
    "SettingsProxyUrl",
    "CodeEditor",
    "NewCollection",
    "CollectionRename",
    "FolderRename",
    "RequestRename",
    "EnvName",
    "EnvVarKey",
    "EnvVarValue",
    "RequestVarKey",
    "RequestVarValue",
    "EnvCaptureName",
    "EnvCaptureExpression",
    "SyncRemoteUrl",
    "SyncSecret",
    "SyncEnvPassword",
    "SyncEnvPasswordConfirm",
    "SyncEnvUnlock",
    "GitCommitMessage",
    "GitBranchName",
    "GitChanges",
    "GitPickerQuery",
    "GitStashMessage",
    "GitGraphSearch",
    "GitSecret",
    "OpenCollectionSearch",
    "GitRemoteUrl",
    "FeedbackTitle",
    "FeedbackMessage",
    "FeedbackEmail",
    "YaakWorkspaceKey",
}};

// The element number of each kind; for row kinds the base that the row is added to.
constexpr std::array<std::uint64_t, std::size_t{field_kind_count}> element_numbers{{
    1,     // Url
    2,     // SidebarSearch
    7,     // ResponseSearch
    12,    // BodySearch
    8,     // SettingsSearch
    54,    // KeymapSearch
    56,    // ThemeGallerySearch
    13,    // ThemeSelectorSearch
    40,    // WorkspaceSearch
    57,    // EnvironmentSearch
    55,    // ProjectPickerSearch
    1000,  // ParamKey
    2000,  // ParamValue
    3000,  // HeaderKey
    4000,  // HeaderValue
    11000, // ParamDesc
    12000, // HeaderDesc
    13000, // FormDesc
    14000, // MultipartDesc
    15000, // PathParamValue
    16000, // PathParamDesc
    25,    // BulkEdit
    17,    // AuthUsername
    18,    // AuthPassword
    19,    // AuthToken
    20,    // AuthApiKeyName
    21,    // AuthApiKeyValue
    29,    // AuthOAuthAuthorizeUrl
    30,    // AuthOAuthTokenUrl
    31,    // AuthOAuthClientId
    32,    // AuthOAuthClientSecret
    33,    // AuthOAuthRedirectUri
    34,    // AuthOAuthScope
    35,    // AuthOAuthState
    61,    // AuthOAuthRefreshUrl
    62,    // AuthOAuthTokenPrefix
    63,    // AuthOAuthTokenQueryKey
    27000, // AuthOAuthParamName
    28000, // AuthOAuthParamValue
    36,    // AuthOAuthAccessToken
    46,    // AuthOAuth1ConsumerKey
    47,    // AuthOAuth1ConsumerSecret
    48,    // AuthOAuth1Token
    49,    // AuthOAuth1TokenSecret
    50,    // AuthOAuth1Realm
    64,    // AuthOAuth1PrivateKey
    65,    // AuthOAuth1CallbackUrl
    66,    // AuthOAuth1Verifier
    67,    // AuthOAuth1Timestamp
    68,    // AuthOAuth1Nonce
    69,    // AuthOAuth1Version
    70,    // AuthNtlmDomain
    71,    // AuthEdgeGridAccessToken
    72,    // AuthEdgeGridClientToken
    73,    // AuthEdgeGridClientSecret
    74,    // AuthEdgeGridBaseUrl
    75,    // AuthEdgeGridHeadersToSign
    76,    // AuthEdgeGridMaxBodySize
    77,    // AuthEdgeGridNonce
    78,    // AuthEdgeGridTimestamp
    41,    // AuthAwsAccessKey
    42,    // AuthAwsSecretKey
    43,    // AuthAwsSessionToken
    44,    // AuthAwsRegion
    45,    // AuthAwsService
    60,    // AuthAwsProfileName
    3,     // Body
    7000,  // FormKey
    8000,  // FormValue
    9000,  // MultipartKey
    10000, // MultipartValue
    22,    // GraphQlQuery
    23,    // GraphQlVariables
    24,    // BinaryFilePath
    51,    // ScriptPreRequest
    53,    // ScriptAfterResponse
    52,    // ScriptTests
    54,    // ScopeScript
    17000, // AssertExpression
    18000, // AssertOperator
    19000, // AssertValue
    20000, // AssertDescription
    26,    // SettingsMaxRedirects
    27,    // SettingsTimeout
    51,    // SettingsProxyUrl
    14,    // CodeEditor
    5,     // NewCollection
    6,     // CollectionRename
    28,    // FolderRename
    29,    // RequestRename
    15,    // EnvName
    5000,  // EnvVarKey
    6000,  // EnvVarValue
    25000, // RequestVarKey
    26000, // RequestVarValue
    23000, // EnvCaptureName
    24000, // EnvCaptureExpression
    10,    // SyncRemoteUrl
    11,    // SyncSecret
    206,   // SyncEnvPassword
    207,   // SyncEnvPasswordConfirm
    208,   // SyncEnvUnlock
    201,   // GitCommitMessage
    202,   // GitBranchName
    206,   // GitChanges
    206,   // GitPickerQuery
    207,   // GitStashMessage
    208,   // GitGraphSearch
    203,   // GitSecret
    205,   // OpenCollectionSearch
    204,   // GitRemoteUrl
    37,    // FeedbackTitle
    38,    // FeedbackMessage
    39,    // FeedbackEmail
    21000, // YaakWorkspaceKey
}};

size_t index_of(FieldKind k) { return static_cast<size_t>(k); }

// Row kinds keep the catalogue's numbers below row 1000; from there on each kind gets a
// space of its own so that long lists never share a number with another kind's rows.
constexpr std::uint64_t first_shared_row = 1000;
constexpr unsigned row_space_shift = 40;

} // namespace

bool field_kind_has_row(FieldKind k) {
  switch (k) {
  case FieldKind::ParamKey:
  case FieldKind::ParamValue:
  case FieldKind::HeaderKey:
  case FieldKind::HeaderValue:
  case FieldKind::ParamDesc:
  case FieldKind::HeaderDesc:
  case FieldKind::FormDesc:
  case FieldKind::MultipartDesc:
  case FieldKind::PathParamValue:
  case FieldKind::PathParamDesc:
  case FieldKind::AuthOAuthParamName:
  case FieldKind::AuthOAuthParamValue:
  case FieldKind::FormKey:
  case FieldKind::FormValue:
  case FieldKind::MultipartKey:
  case FieldKind::MultipartValue:
  case FieldKind::AssertExpression:
  case FieldKind::AssertOperator:
  case FieldKind::AssertValue:
  case FieldKind::AssertDescription:
  case FieldKind::EnvVarKey:
  case FieldKind::EnvVarValue:
  case FieldKind::RequestVarKey:
  case FieldKind::RequestVarValue:
  case FieldKind::EnvCaptureName:
  case FieldKind::EnvCaptureExpression:
  case FieldKind::YaakWorkspaceKey:
    return true;
  default:
    return false;
  }
}

bool field_id_eq(const FieldId &a, const FieldId &b) {
  if (a.kind != b.kind)
    return false;
  if (field_kind_has_row(a.kind) || a.kind == FieldKind::ScopeScript)
    return a.row == b.row;
  return true;
}

bool operator==(const FieldId &a, const FieldId &b) { return field_id_eq(a, b); }

std::size_t FieldIdHash::operator()(const FieldId &id) const {
  std::uint64_t p = field_kind_has_row(id.kind) || id.kind == FieldKind::ScopeScript ? id.row : 0;
  return std::hash<std::uint64_t>{}(p * 131 + index_of(id.kind));
}

std::string_view field_kind_name(FieldKind k) {
  return index_of(k) < field_kind_count ? kind_names[index_of(k)] : "None";
}

gui::ElementId field_element_id(const FieldId &id) {
  if (id.is_none())
    return gui::ElementId("field", 0);
  std::uint64_t base = element_numbers[index_of(id.kind)];
  if (field_kind_has_row(id.kind)) {
    if (id.row < first_shared_row)
      return gui::ElementId("field", base + id.row);
    return gui::ElementId("field", ((base / 1000) << row_space_shift) | id.row);
  }
  if (id.kind == FieldKind::ScopeScript)
    return gui::ElementId("field", base + id.row % 3);
  return gui::ElementId("field", base);
}

} // namespace selvor
