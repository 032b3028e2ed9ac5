# Cross-building quellbrand.exe for 64-bit Windows with Debian's mingw-w64,
# its tests run under wine. The -posix compilers: the -win32 ones have no
# std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUELLBRAND_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELLBRAND_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELLBRAND_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELLBRAND_MINGW_TRIPLET}-windres)

# Libraries and headers come from the target's root only; the host's would
# not link (and its C headers would shadow the target's). What the build takes
# from the host (GoogleTest's sources, nlohmann-json's headers) it names itself.
set(CMAKE_FIND_ROOT_PATH /usr/${QUELLBRAND_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Statically linked, the .exe needs nothing beyond KERNEL32 and msvcrt: no
# libstdc++, libgcc or winpthread DLL to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine64 itself: the /usr/bin/wine wrapper writes a hint about wine32 to
# standard error, which tests that read standard error would see.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
