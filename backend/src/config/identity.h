/*
 * Fixed identity constants of the product; the text of kVersion and the three numeric parts are
 * written separately, so each change must update both.
 */
#pragma once

#include <string_view>

namespace nivolet::config {

inline constexpr std::string_view kProductName = "Nivolet";
inline constexpr std::string_view kVersion = "0.1.79";
inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionPatch = 79;
inline constexpr std::string_view kBundleIdentifier = "com.morvelworks.nivolet";
inline constexpr std::string_view kMainExecutableName = "Nivolet";
inline constexpr std::string_view kBuildPackageName = "app";

}  // namespace nivolet::config
