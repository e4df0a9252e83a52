# Cross-building the programs for 64-bit Windows with MinGW-w64 (Debian: apt-get install
# mingw-w64), e.g. as scripts/check-windows.sh does:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=OFF
# The programs are linked statically, the C and C++ runtimes and winpthread included, so that
# each .exe runs alone (under Wine too) without any DLL beside it but the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELVARA4_MINGW_TRIPLET x86_64-w64-mingw32)
# The POSIX-threads flavour of the compiler where there are two (Debian's -posix and -win32): its
# standard library has std::thread and the rest.
find_program(CMAKE_C_COMPILER NAMES ${KELVARA4_MINGW_TRIPLET}-gcc-posix ${KELVARA4_MINGW_TRIPLET}-gcc
             REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KELVARA4_MINGW_TRIPLET}-g++-posix ${KELVARA4_MINGW_TRIPLET}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KELVARA4_MINGW_TRIPLET}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KELVARA4_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Where Wine is installed, CMake may run the built programs through it (try_run, tests).
find_program(KELVARA4_WINE NAMES wine64 wine)
if(KELVARA4_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVARA4_WINE})
endif()
