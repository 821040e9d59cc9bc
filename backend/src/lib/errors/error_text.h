#pragma once

#include <cstdint>
#include <string>

#include "platform/os_error.h"
#include "platform/system.h"

// The error-text forms every command uses.
namespace nivolet::errors {

// The result code of a failed call: a positive last-error code becomes 0x8007xxxx (its low 16 bits);
// zero and negative codes (result codes of their own) stay as they are.
std::uint32_t result_code_of(platform::OsError error);

// A failed window call: "{message} (0x{RESULT:08X})", or the result code alone when there is no message.
std::string win32_error_text(platform::MessageApi& messages, platform::OsError error);

// A failed file, folder, registry, own-path or child-process operation: "{message} (os error {code})",
// or the failure's own description when it carries no code.
std::string io_error_text(platform::MessageApi& messages, const platform::IoError& error);

}  // namespace nivolet::errors
