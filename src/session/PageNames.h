// The names of the page templates, declared once: the page builders name
// their pages with them, and MainScript::WireScene finds the templates by
// them.
#pragma once

#include <string_view>

namespace kwo::page_names {

// Supplies the page names as compile-time keys, so that two places comparing a name share one
// spelling. The constants view string literals: they need no start-up initialisation, allocate
// nothing and stay valid for the whole run. Being inline, they can be included in several source
// files without clashing definitions. Each value repeats its identifier exactly, and a lookup by
// string compares upper and lower case, so change a value only together with the template it has
// to match.
inline constexpr std::string_view AdminLoginPage = "AdminLoginPage";
inline constexpr std::string_view UserLoginPage = "UserLoginPage";
inline constexpr std::string_view ChangeAdminPasswordPage = "ChangeAdminPasswordPage";
inline constexpr std::string_view ChangeUserPasswordPage = "ChangeUserPasswordPage";
inline constexpr std::string_view DeviceInfoListPage = "DeviceInfoListPage";
inline constexpr std::string_view CodeInfoPage = "CodeInfoPage";
inline constexpr std::string_view SettingsPage = "SettingsPage";
inline constexpr std::string_view SimplifiedLoginPage = "SimplifiedLoginPage";
inline constexpr std::string_view SendDeviceListPage = "SendDeviceListPage";
inline constexpr std::string_view QRCodeSendDataPage = "QRCodeSendDataPage";
inline constexpr std::string_view QRCodeReceiveDataPage = "QRCodeReceiveDataPage";
inline constexpr std::string_view BTSendDevicePage = "BTSendDevicePage";
inline constexpr std::string_view EditDeviceListPage = "EditDeviceListPage";
inline constexpr std::string_view EditDevicePage = "EditDevicePage";
inline constexpr std::string_view QRCodeScannerPage = "QRCodeScannerPage";
inline constexpr std::string_view NewDevicePage = "NewDevicePage";

} // namespace kwo::page_names
