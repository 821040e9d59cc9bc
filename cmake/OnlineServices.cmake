# Build-time settings of the online services (update check, telemetry, banner), checked here so that a
# malformed value never reaches a build. The committed defaults are placeholders: the origin stands for no
# service at all and the product key is not a real key.

# A build with this origin has no online service: it sends nothing and looks no name up.
set(NIVOLET_NO_SERVICE_ORIGIN "https://services.nivolet.invalid")
set(NIVOLET_SERVICE_ORIGIN "${NIVOLET_NO_SERVICE_ORIGIN}" CACHE STRING
    "HTTPS origin (scheme, host, optional port; no path) of the update, telemetry and banner services")
set(NIVOLET_PRODUCT_KEY "nvk_none00000000000000000000000000000000" CACHE STRING
    "Product key for the telemetry and banner services: an 8-character prefix and 32 letters and digits")
set(NIVOLET_UPDATE_APP_ID "app_placeholder00000" CACHE STRING
    "Application id for the update service: \"app_\" followed by 16 lower-case letters and digits")

if(NIVOLET_PRODUCT_KEY STREQUAL "nvk_none00000000000000000000000000000000")
    message(STATUS "Online services: placeholder product key (set NIVOLET_PRODUCT_KEY for a real build)")
endif()

if(NOT NIVOLET_SERVICE_ORIGIN MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
    message(FATAL_ERROR "NIVOLET_SERVICE_ORIGIN must be an https origin without path, such as "
                        "https://services.example.com (got \"${NIVOLET_SERVICE_ORIGIN}\")")
endif()
string(LENGTH "${NIVOLET_PRODUCT_KEY}" key_length)
if(NOT key_length EQUAL 40 OR NOT NIVOLET_PRODUCT_KEY MATCHES "^[A-Za-z0-9_]+$"
   OR NOT NIVOLET_PRODUCT_KEY MATCHES "^........[A-Za-z0-9]+$")
    message(FATAL_ERROR "NIVOLET_PRODUCT_KEY must be 40 characters: an 8-character prefix of letters, digits "
                        "or \"_\" and 32 letters and digits")
endif()
if(NOT NIVOLET_UPDATE_APP_ID MATCHES "^app_[a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9][a-z0-9]$")
    message(FATAL_ERROR "NIVOLET_UPDATE_APP_ID must be \"app_\" followed by 16 lower-case letters and digits "
                        "(got \"${NIVOLET_UPDATE_APP_ID}\")")
endif()

# What the program is built with: the origin, or nothing for a build without online services.
if(NIVOLET_SERVICE_ORIGIN STREQUAL NIVOLET_NO_SERVICE_ORIGIN)
    set(NIVOLET_BUILT_SERVICE_ORIGIN "")
    message(STATUS "Online services: none in this build (set NIVOLET_SERVICE_ORIGIN for a build with them)")
else()
    set(NIVOLET_BUILT_SERVICE_ORIGIN "${NIVOLET_SERVICE_ORIGIN}")
endif()

set(NIVOLET_GENERATED_INCLUDE "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/backend/src/config/online_service.h.in"
               "${NIVOLET_GENERATED_INCLUDE}/config/online_service.h" @ONLY)
