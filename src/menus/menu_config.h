#pragma once
// The menus' configuration values: the four web addresses, members of the game's configuration
// file (flow/content_config.h): "privacyPolicyUrl", "userAgreementUrl", "chatGroupUrl",
// "storePageUrl".
#include <string>
#include <string_view>

namespace game {

namespace MenuConfig {
inline constexpr const char* kPrivacyPolicy = "privacyPolicyUrl";
inline constexpr const char* kUserAgreement = "userAgreementUrl";
inline constexpr const char* kChatGroup = "chatGroupUrl";
inline constexpr const char* kStorePage = "storePageUrl";

/// The string member `member` of the configuration, read afresh; "" (logged once per problem)
/// when the file cannot be read or parsed or the member is missing or not a string.
std::string value(std::string_view member);
/// Opens the web address of `member` in the browser; an address that is missing or not a web
/// address is refused with a warning and the menu goes on.
void open(std::string_view member);
}  // namespace MenuConfig

}  // namespace game
