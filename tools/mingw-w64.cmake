# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for
# std::thread and std::mutex). Used by tools/windows:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64.cmake ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORKA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORKA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORKA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VORKA_MINGW_TRIPLET}-windres)

# Libraries of the target come from the mingw-w64 tree and from VORKA_WINDOWS_PREFIX, a prefix
# holding libraries built for Windows (tools/windows puts GoogleTest there); programs run at build
# time are the host's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VORKA_MINGW_TRIPLET})
if(VORKA_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VORKA_WINDOWS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORKA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# nlohmann-json and CLI11 are header-only, so the host's headers serve the target as they are.
# Their packages would add the host's /usr/include, which holds the host's C library, to every
# compile; each is given here as a package of its own that names a folder with only its headers.
if(NOT CMAKE_IN_TRY_COMPILE)
  foreach(package "nlohmann_json|nlohmann|nlohmann_json::nlohmann_json" "CLI11|CLI|CLI11::CLI11")
    string(REPLACE "|" ";" parts "${package}")
    list(GET parts 0 name)
    list(GET parts 1 headers)
    list(GET parts 2 target)
    set(host /usr/share/cmake/${name})
    set(folder ${CMAKE_BINARY_DIR}/header-only/${name})
    if(NOT ${name}_DIR AND EXISTS ${host}/${name}ConfigVersion.cmake AND EXISTS /usr/include/${headers})
      file(MAKE_DIRECTORY ${folder}/include)
      if(NOT EXISTS ${folder}/include/${headers})
        file(CREATE_LINK /usr/include/${headers} ${folder}/include/${headers} SYMBOLIC)
      endif()
      file(WRITE ${folder}/${name}ConfigVersion.cmake "include(${host}/${name}ConfigVersion.cmake)\n")
      file(WRITE ${folder}/${name}Config.cmake
           "if(NOT TARGET ${target})\n"
           "  add_library(${target} INTERFACE IMPORTED)\n"
           "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${folder}/include)\n"
           "endif()\n")
      set(${name}_DIR ${folder} CACHE PATH "")
    endif()
  endforeach()
endif()

# The programs link the compiler's runtime statically, so that vorka-cli.exe and the tests run
# without the mingw DLLs beside them (under wine and on Windows alike).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs of the build run through wine: the fonts written at build time, test discovery and
# ctest. Wine keeps its Windows installation (its C: drive) inside the build directory and prints
# none of its own diagnostics.
find_program(VORKA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VORKA_WINE AND NOT CMAKE_IN_TRY_COMPILE)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
                                    ${VORKA_WINE})
endif()
