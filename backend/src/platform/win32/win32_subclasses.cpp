/*
 * Installs comctl32 subclass procedures that forward each window message to a program-supplied
 * SubclassProc. A fixed table of atomic slots maps each distinct SubclassProc to one compile-time
 * forwarder, so set_window_subclass hands the system a different SUBCLASSPROC per procedure. Slots
 * are claimed once and never released.
 */
#include "platform/win32/win32_subclasses.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <atomic>
#include <utility>

#include "platform/win32/native_handles.h"

namespace nivolet::platform::win32 {
namespace {

// How many distinct procedures can be installed; the program has two.
constexpr std::size_t kProcedureSlots = 8;

std::array<std::atomic<SubclassProc>, kProcedureSlots> slots{};

template <std::size_t Slot>
LRESULT CALLBACK forward_to_slot(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                 DWORD_PTR ref_data) {
    // On WM_NCDESTROY the registration is removed first, since the window is going away; the
    // message is still delivered below.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, forward_to_slot<Slot>, id);
    const SubclassProc proc = slots[Slot].load();
    const std::function<std::int64_t()> pass_on = [&] {
        return static_cast<std::int64_t>(DefSubclassProc(hwnd, message, wparam, lparam));
    };
    try {
        return static_cast<LRESULT>(
            proc(WindowMessage{from_native(hwnd), message, wparam, lparam}, id, ref_data, pass_on));
    } catch (...) {
        return DefSubclassProc(hwnd, message, wparam, lparam);
    }
}

template <std::size_t... Slots>
constexpr std::array<SUBCLASSPROC, sizeof...(Slots)> make_forwarders(std::index_sequence<Slots...>) {
    return {forward_to_slot<Slots>...};
}

constexpr auto forwarders = make_forwarders(std::make_index_sequence<kProcedureSlots>());

// The slot of `proc`, taking a free one the first time; none when every slot is taken.
SUBCLASSPROC forwarder_of(SubclassProc proc) {
    for (std::size_t i = 0; i < kProcedureSlots; ++i) {
        SubclassProc expected = nullptr;
        // Claims an empty slot, or reuses the slot that already holds proc. With A in slot 0, B
        // fails there with expected set to A and takes slot 1; A again finds itself in slot 0.
        if (slots[i].compare_exchange_strong(expected, proc) || expected == proc) return forwarders[i];
    }
    return nullptr;
}

}  // namespace

bool Win32Subclasses::set_window_subclass(Hwnd hwnd, SubclassProc proc, std::uint64_t subclass_id,
                                          std::uint64_t ref_data) {
    if (proc == nullptr) return false;
    const SUBCLASSPROC forwarder = forwarder_of(proc);
    if (forwarder == nullptr) return false;
    return SetWindowSubclass(to_native<HWND>(hwnd), forwarder, static_cast<UINT_PTR>(subclass_id),
                             static_cast<DWORD_PTR>(ref_data)) != FALSE;
}

}  // namespace nivolet::platform::win32
