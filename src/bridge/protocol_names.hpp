#pragma once

#include <string_view>

namespace zarv::bridge {

// Names that the page scripts and the native side of the invoke protocol share.

// The bridge object's property on the page's window.
inline constexpr std::string_view kBridgeObjectName = "__zarvBridge";

// The prefix of the bridge headers, without its hyphen, as it appears in messages.
inline constexpr std::string_view kHeaderPrefixWord = "Zarv";
inline constexpr std::string_view kCallbackHeader = "Zarv-Callback";
inline constexpr std::string_view kErrorHeader = "Zarv-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Zarv-Invoke-Key";
inline constexpr std::string_view kChannelIdHeader = "Zarv-Channel-Id";
inline constexpr std::string_view kResponseHeader = "Zarv-Response";

// The field of a message-port message that carries the invoke key.
inline constexpr std::string_view kInvokeKeyField = "invokeKey";

// The URL scheme and the script message handler that carry invoke requests.
inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kIpcMessageHandler = "ipc";

}  // namespace zarv::bridge
