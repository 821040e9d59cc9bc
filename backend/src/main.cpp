#include <cstdio>

#include "config/identity.h"

// Until the web-view shell lands, the program can only say what it is.
int main() {
    std::printf("%.*s %.*s: the web-view shell is not built yet, so there is no bar to show.\n",
                static_cast<int>(nivolet::config::kProductName.size()), nivolet::config::kProductName.data(),
                static_cast<int>(nivolet::config::kVersion.size()), nivolet::config::kVersion.data());
    return 0;
}
