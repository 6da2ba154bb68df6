# Native Linux build: the portable core's unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
option(BROVALIN_SANITIZE "Build the native tests with ASan and UBSan" ON)
if(BROVALIN_SANITIZE)
    set(BROVALIN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(installer_core PUBLIC ${BROVALIN_SANITIZER_FLAGS})
    target_link_options(installer_core PUBLIC ${BROVALIN_SANITIZER_FLAGS})
endif()

find_package(GTest REQUIRED)
enable_testing()
include(GoogleTest)
add_subdirectory(tests/unit)
