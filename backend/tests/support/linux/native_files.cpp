/*
 * Returns one LinuxFiles, built on first call and shared by every caller.
 */
#include "support/native_files.h"

#include "platform/linux/linux_files.h"

namespace nivolet::testing {

platform::FileApi& native_files() {
    static platform::linux_binding::LinuxFiles files;
    return files;
}

}  // namespace nivolet::testing
