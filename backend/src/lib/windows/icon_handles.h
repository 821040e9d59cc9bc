#pragma once

#include "platform/desktop.h"

// Owners of the handles an icon extraction makes, each released when its owner goes.
namespace nivolet::windows {

class OwnedIcon {
public:
    OwnedIcon(platform::IconApi& icons, platform::Hicon icon) : icons_(icons), icon_(icon) {}
    ~OwnedIcon() { icons_.destroy_icon(icon_); }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;

    platform::Hicon get() const { return icon_; }

private:
    platform::IconApi& icons_;
    platform::Hicon icon_;
};

// The colour and mask bitmaps GetIconInfo made: the colour bitmap is deleted first.
class IconBitmaps {
public:
    IconBitmaps(platform::IconApi& icons, platform::IconInfo info) : icons_(icons), info_(info) {}
    ~IconBitmaps() { release(); }
    IconBitmaps(const IconBitmaps&) = delete;
    IconBitmaps& operator=(const IconBitmaps&) = delete;

    platform::Hbitmap color() const { return info_.color; }

    void release() {
        if (info_.color != 0) icons_.delete_object(info_.color);
        if (info_.mask != 0) icons_.delete_object(info_.mask);
        info_ = {};
    }

private:
    platform::IconApi& icons_;
    platform::IconInfo info_;
};

// The screen's device context.
class ScreenDc {
public:
    explicit ScreenDc(platform::IconApi& icons) : icons_(icons), dc_(icons.get_dc(kScreen)) {}
    ~ScreenDc() { icons_.release_dc(kScreen, dc_); }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;

    platform::Hdc get() const { return dc_; }

private:
    static constexpr platform::Hwnd kScreen = 0;
    platform::IconApi& icons_;
    platform::Hdc dc_;
};

}  // namespace nivolet::windows
