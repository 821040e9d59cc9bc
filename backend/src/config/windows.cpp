/*
 * Describes the three windows the shell opens. The first is a frameless, always-on-top bar sized
 * to kBarHeight. The settings and update windows start hidden and centred.
 */
#include "config/windows.h"

#include "config/identity.h"

namespace nivolet::config {

std::vector<shell::WindowOptions> configured_windows() {
    shell::WindowOptions main;
    main.label = "main";
    main.url = "index.html";
    main.title = std::string(kProductName);
    main.width = 900;
    // The bar starts at exactly the bar height, while min_height 30 still lets it be made shorter
    // than that.
    main.height = kBarHeight;
    main.min_width = 360;
    main.min_height = 30;
    main.decorations = false;
    main.always_on_top = true;

    shell::WindowOptions settings;
    settings.label = "settings";
    settings.url = "settings.html";
    settings.title = std::string(kProductName) + " 설정";
    settings.width = 720;
    settings.height = 640;
    settings.min_width = 520;
    settings.min_height = 420;
    settings.center = true;
    // Created hidden, so the window exists from start-up but appears only once something shows it.
    settings.visible = false;

    shell::WindowOptions update;
    update.label = "update";
    update.url = "update.html";
    update.title = std::string(kProductName) + " 업데이트";
    update.width = 480;
    update.height = 460;
    update.center = true;
    update.visible = false;
    update.always_on_top = true;
    update.resizable = false;

    return {main, settings, update};
}

}  // namespace nivolet::config
