# The Android build of the game: wraps the NDK's own toolchain file with the choices of
# this game. docs/phones.md walks the whole build; in short, per ABI:
#
#   cmake -S . -B build/android-arm64-v8a -G Ninja -DCMAKE_BUILD_TYPE=Release \
#         -DCMAKE_TOOLCHAIN_FILE=port/android/toolchain.cmake \
#         -DANDROID_NDK=$ANDROID_HOME/ndk/26.3.11579264 -DANDROID_ABI=arm64-v8a
#
# ANDROID_NDK may also come from the environment (ANDROID_NDK_HOME, then ANDROID_NDK_ROOT).

# The ABIs the game ships: 64-bit ARM for nearly every phone in use, 32-bit ARM for old
# low-end ones, x86_64 for the emulator and Chromebooks.
set(OVERRUN_ANDROID_ABIS arm64-v8a armeabi-v7a x86_64)
# Android 7.0: every device there has OpenGL ES 3.0 drivers worth using and 64-bit ARM;
# SDL2 needs 16 at least.
set(OVERRUN_ANDROID_MIN_API 24)

if(NOT ANDROID_ABI)
  set(ANDROID_ABI arm64-v8a)
endif()
if(NOT ANDROID_ABI IN_LIST OVERRUN_ANDROID_ABIS)
  message(FATAL_ERROR "ANDROID_ABI '${ANDROID_ABI}' is not one the game ships; use one of: ${OVERRUN_ANDROID_ABIS}")
endif()

if(NOT ANDROID_NDK)
  if(DEFINED ENV{ANDROID_NDK_HOME})
    set(ANDROID_NDK "$ENV{ANDROID_NDK_HOME}")
  elseif(DEFINED ENV{ANDROID_NDK_ROOT})
    set(ANDROID_NDK "$ENV{ANDROID_NDK_ROOT}")
  endif()
endif()
if(NOT ANDROID_NDK OR NOT EXISTS "${ANDROID_NDK}/build/cmake/android.toolchain.cmake")
  message(FATAL_ERROR "No Android NDK: pass -DANDROID_NDK=<ndk folder> (or set ANDROID_NDK_HOME); "
                      "'${ANDROID_NDK}' has no build/cmake/android.toolchain.cmake")
endif()

set(ANDROID_PLATFORM android-${OVERRUN_ANDROID_MIN_API})
# SDL2, OpenAL Soft and the game share one C++ runtime, packaged beside them.
set(ANDROID_STL c++_shared)
set(ANDROID_ARM_NEON ON)
# try_compile projects run this file again; they need the same answers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ANDROID_NDK ANDROID_ABI)

include("${ANDROID_NDK}/build/cmake/android.toolchain.cmake")

# SDL2, OpenAL Soft, Bullet, Recast, SQLite, curl and FFmpeg are built for the ABI into this
# prefix first (docs/phones.md); pkg-config and find_package look only there.
get_filename_component(OVERRUN_ANDROID_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../build/android-deps/${ANDROID_ABI}" ABSOLUTE)
list(PREPEND CMAKE_FIND_ROOT_PATH "${OVERRUN_ANDROID_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${OVERRUN_ANDROID_PREFIX}/lib/pkgconfig")
