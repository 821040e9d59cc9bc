/*
 * Holds the numeric Win32 constants the platform code passes to system calls or compares with
 * their results, as typed constexpr values, so the code that uses them needs no Windows header.
 * Each width follows the value's use. Message ids, flag masks and size fields are unsigned 32-bit,
 * and window-long indices and show commands are signed 32-bit. Values carried in pointer-sized
 * parameters or results, such as insert-after handles, extended styles and mouse-activate answers,
 * are 64-bit.
 */
#pragma once

#include <cstdint>

// The Win32 constants the behaviour names, under names of our own (the real headers define the usual
// names as macros). Values are those of the Windows SDK.
namespace nivolet::platform {

// Window messages
inline constexpr std::uint32_t kWmClose = 0x0010;
inline constexpr std::uint32_t kWmQueryEndSession = 0x0011;
inline constexpr std::uint32_t kWmMouseActivate = 0x0021;
inline constexpr std::uint32_t kWmSysCommand = 0x0112;
// Messages numbered from kWmApp upward are free for the program's own use, so a private message is
// kWmApp plus an offset.
inline constexpr std::uint32_t kWmApp = 0x8000;
// The system uses the low four bits of the system-command parameter itself, so a received value
// equals this only after those bits are masked off.
inline constexpr std::uint64_t kScMinimize = 0xF020;
// Answers to kWmMouseActivate: kMaActivate lets the click activate the window, and kMaNoActivate
// lets the click through while the window stays inactive.
inline constexpr std::int64_t kMaActivate = 1;
inline constexpr std::int64_t kMaNoActivate = 3;

// GetWindowLongPtrW / SetWindowLongPtrW
inline constexpr std::int32_t kGwlStyle = -16;
// kWsExToolWindow and kWsExNoActivate are bits within the value at this index. Changing one means
// reading the whole value, setting or clearing the bit, and writing the value back.
inline constexpr std::int32_t kGwlExStyle = -20;
inline constexpr std::int64_t kWsExToolWindow = 0x00000080;
inline constexpr std::int64_t kWsExNoActivate = 0x08000000;

// SetWindowPos
inline constexpr std::uint32_t kSwpNoSize = 0x0001;
inline constexpr std::uint32_t kSwpNoMove = 0x0002;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004;
inline constexpr std::uint32_t kSwpNoActivate = 0x0010;
inline constexpr std::uint32_t kSwpNoSendChanging = 0x0400;
inline constexpr std::uint32_t kSwpAsyncWindowPos = 0x4000;

// SetWindowPos insert-after handles
inline constexpr std::int64_t kHwndTop = 0;
// These go where SetWindowPos takes a window handle, so they are pointer-sized. kHwndTop has the
// same value as a null handle.
inline constexpr std::int64_t kHwndBottom = 1;

// ShowWindow / ShowWindowAsync
inline constexpr std::int32_t kSwHide = 0;
inline constexpr std::int32_t kSwShowNormal = 1;
inline constexpr std::int32_t kSwMinimize = 6;
inline constexpr std::int32_t kSwRestore = 9;

// MonitorFromWindow / MonitorFromPoint
inline constexpr std::uint32_t kMonitorDefaultToNull = 0;
inline constexpr std::uint32_t kMonitorDefaultToPrimary = 1;
inline constexpr std::uint32_t kMonitorDefaultToNearest = 2;
inline constexpr std::uint32_t kMonitorInfoPrimary = 1;
// The size field of the monitor-info structure must hold this before the call. 40 bytes is the
// structure without its device-name part.
inline constexpr std::uint32_t kMonitorInfoSize = 40;

// DwmGetWindowAttribute
inline constexpr std::uint32_t kDwmwaExtendedFrameBounds = 9;
inline constexpr std::uint32_t kDwmwaCloaked = 14;

// SHAppBarMessage
inline constexpr std::uint32_t kAbmNew = 0x0;
inline constexpr std::uint32_t kAbmRemove = 0x1;
inline constexpr std::uint32_t kAbmQueryPos = 0x2;
inline constexpr std::uint32_t kAbmSetPos = 0x3;
inline constexpr std::uint32_t kAbeLeft = 0;
inline constexpr std::uint32_t kAbeTop = 1;
inline constexpr std::uint32_t kAbeRight = 2;
inline constexpr std::uint32_t kAbeBottom = 3;
// The value the app-bar structure's size field must hold, in the 64-bit layout where the window
// handle and the last field are 8 bytes each.
inline constexpr std::uint32_t kAppBarDataSize = 48;

// Menus
inline constexpr std::uint32_t kMfString = 0x0000;
inline constexpr std::uint32_t kMfSeparator = 0x0800;
// With kTpmReturnCmd the popup-menu call returns the chosen item's identifier instead of posting a
// command message, and 0 then means nothing was chosen.
inline constexpr std::uint32_t kTpmReturnCmd = 0x0100;

// SHGetFileInfoW
inline constexpr std::uint32_t kShgfiIcon = 0x100;

// Handles
inline constexpr std::int64_t kInvalidHandleValue = -1;

// Processes
inline constexpr std::uint32_t kProcessQueryLimitedInformation = 0x1000;

// Registry
inline constexpr std::uint32_t kKeyRead = 0x20019;
// kKeyRead allows querying a key and its values; kKeyAllAccess also allows setting, creating and
// deleting.
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegDword = 4;
// kRegExpandSz text may hold %-delimited environment names that are left for the reader to expand.
// kRegMultiSz holds strings, each ended by a null, with one more null after the last.
inline constexpr std::uint32_t kRegMultiSz = 7;

// Last-error codes the bindings report
inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorAccessDenied = 5;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;
inline constexpr std::uint32_t kErrorInsufficientBuffer = 122;
inline constexpr std::uint32_t kErrorMrMidNotFound = 317;
inline constexpr std::uint32_t kErrorInvalidWindowHandle = 1400;
inline constexpr std::uint32_t kErrorInvalidMenuHandle = 1401;
inline constexpr std::uint32_t kErrorInvalidIconHandle = 1414;
inline constexpr std::uint32_t kErrorInvalidMonitorHandle = 1461;
// A Win32 error carried as an HRESULT: the failure bit and facility 7 give 0x8007 in the high
// half, and kErrorInvalidHandle (6) sits in the low half.
inline constexpr std::uint32_t kEHandleHresult = 0x80070006;
inline constexpr std::uint32_t kEnotimplHresult = 0x80004001;

}  // namespace nivolet::platform
