#pragma once

#include <span>

#include "config/assets.h"

namespace nivolet::config {

// The front-end folder's files, compressed at build time (generated; linked into the program only).
std::span<const Asset> embedded_assets();

}  // namespace nivolet::config
