#pragma once

#include "platform/files.h"

namespace nivolet::testing {

// The real file binding of the executable the tests run in: POSIX files natively, the Win32 calls under
// Wine. Tests of the rules run against it on a temporary folder.
platform::FileApi& native_files();

}  // namespace nivolet::testing
