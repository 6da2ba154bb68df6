# Cross-built Windows program. The i686 build is the shipped product; the x86_64 build of the same sources
# runs the end-to-end tests under 64-bit Wine.
enable_language(RC)

set(BROVALIN_WINDOWS_DEFINITIONS _WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0600 STRICT WIN32_LEAN_AND_MEAN)
target_compile_definitions(installer_core PUBLIC ${BROVALIN_WINDOWS_DEFINITIONS})
# Reproducible objects: no build folder in any string.
set(BROVALIN_REPRODUCIBLE_FLAGS -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
target_compile_options(installer_core PUBLIC ${BROVALIN_REPRODUCIBLE_FLAGS} -ffunction-sections -fdata-sections)

# Our own shell32 import library: IsUserAnAdmin by ordinal 680, as Windows XP exports it (-k: the import
# names carry no stdcall decoration).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(BROVALIN_SHELL32_EXPORTS "IsUserAnAdmin@0 @680 NONAME")
else()
    set(BROVALIN_SHELL32_EXPORTS "IsUserAnAdmin @680 NONAME")
endif()
file(WRITE ${CMAKE_BINARY_DIR}/shell32_ordinals.def "LIBRARY SHELL32.dll\nEXPORTS\n${BROVALIN_SHELL32_EXPORTS}\n")
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/libshell32_ordinals.a
    COMMAND ${CMAKE_DLLTOOL} -k -d ${CMAKE_BINARY_DIR}/shell32_ordinals.def -l ${CMAKE_BINARY_DIR}/libshell32_ordinals.a
    DEPENDS ${CMAKE_BINARY_DIR}/shell32_ordinals.def
    COMMENT "Import library for shell32 ordinals")
add_custom_target(shell32_ordinals DEPENDS ${CMAKE_BINARY_DIR}/libshell32_ordinals.a)

# Our dialog toolkit (object files, so that its WinMain is always linked).
file(GLOB BROVALIN_TOOLKIT_SOURCES CONFIGURE_DEPENDS toolkit/*.cpp)
add_library(dialog_toolkit OBJECT ${BROVALIN_TOOLKIT_SOURCES})
target_include_directories(dialog_toolkit PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(dialog_toolkit PUBLIC ${BROVALIN_WINDOWS_DEFINITIONS})
target_compile_options(dialog_toolkit PRIVATE ${BROVALIN_WARNINGS} PUBLIC ${BROVALIN_REPRODUCIBLE_FLAGS})

file(GLOB BROVALIN_PROGRAM_SOURCES CONFIGURE_DEPENDS app/*.cpp dialogs/*.cpp platform/*.cpp)
add_executable(BrovalinPrintInstaller WIN32 ${BROVALIN_PROGRAM_SOURCES} app/BrovalinPrintInstaller.rc)
add_dependencies(BrovalinPrintInstaller shell32_ordinals)
target_compile_options(BrovalinPrintInstaller PRIVATE ${BROVALIN_WARNINGS})
set_source_files_properties(app/BrovalinPrintInstaller.rc PROPERTIES
    OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/app/res/BrovalinPrintInstaller.ico;${CMAKE_SOURCE_DIR}/app/res/banner.bmp;${CMAKE_SOURCE_DIR}/app/res/BrovalinPrintInstaller.manifest")
# Imported at load time: only libraries that every Windows from XP on maps from its system folder whatever
# lies beside the program (known DLLs). comctl32, setupapi and winspool are not among them: the program
# loads them itself by full path (platform/SystemLibrary.h), so none of them is linked here.
target_link_libraries(BrovalinPrintInstaller PRIVATE
    installer_core dialog_toolkit
    ${CMAKE_BINARY_DIR}/libshell32_ordinals.a
    user32 kernel32)
# Static C and C++ runtime support, Windows XP as the oldest target, no time stamp, stripped.
target_link_options(BrovalinPrintInstaller PRIVATE
    -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections
    -Wl,--no-insert-timestamp
    -Wl,--subsystem,windows:5.01
    -Wl,--major-os-version,5 -Wl,--minor-os-version,1
    -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1)

if(CMAKE_SIZEOF_VOID_P EQUAL 8 AND EXISTS ${CMAKE_SOURCE_DIR}/tests/e2e/CMakeLists.txt)
    add_subdirectory(tests/e2e)
endif()
