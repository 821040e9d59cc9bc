/*
 * Hands out one Win32Files object per process, built on first call and shared by every caller.
 */
#include "support/native_files.h"

#include "platform/win32/win32_files.h"

namespace nivolet::testing {

platform::FileApi& native_files() {
    static platform::win32::Win32Files files;
    return files;
}

}  // namespace nivolet::testing
