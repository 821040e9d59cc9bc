// The loopback web service as a program of its own, for the Windows tests under Wine, which cannot host
// it themselves. It serves the standard routes over HTTPS and plain HTTP on 127.0.0.1, prints one line
// "http=ORIGIN https=ORIGIN authority=PATH", and runs until its standard input closes.
#include <iostream>
#include <string>

#include "support/linux/loopback_service.h"
#include "support/linux/standard_routes.h"

int main() {
    using nivolet::testing::LoopbackService;
    try {
        LoopbackService secure;
        LoopbackService plain(LoopbackService::Scheme::http);
        nivolet::testing::add_standard_routes(secure);
        nivolet::testing::add_standard_routes(plain);
        std::cout << "http=" << plain.origin() << " https=" << secure.origin()
                  << " authority=" << secure.authority_file().string() << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "loopback service: " << e.what() << "\n";
        return 1;
    }
}
