#!/usr/bin/env bash
# Configures and builds a probe project with port/android/toolchain.cmake against a stub
# NDK (its toolchain file at the NDK's path, its "clang" the host compiler), and checks the
# choices the toolchain makes and the errors it gives.
set -euo pipefail
src="$1"; work="$2"
toolchain="$src/port/android/toolchain.cmake"
rm -rf "$work"; mkdir -p "$work"
ndk="$work/ndk"
bin="$ndk/toolchains/llvm/prebuilt/linux-x86_64/bin"
mkdir -p "$ndk/build/cmake" "$bin"
# The stub takes clang's colour flags and hands the rest to the host compiler.
for c in clang:cc clang++:c++; do
  cat >"$bin/${c%%:*}" <<STUB
#!/bin/sh
for a do shift; case "\$a" in -fcolor-diagnostics|-fno-color-diagnostics) ;; *) set -- "\$@" "\$a" ;; esac; done
exec ${c##*:} "\$@"
STUB
done
chmod +x "$bin/clang" "$bin/clang++"
cat >"$ndk/build/cmake/android.toolchain.cmake" <<'NDK'
# Stand-in for the NDK's toolchain file: the NDK's compiler paths, the host's compiler.
set(ANDROID TRUE)
get_filename_component(bin "${CMAKE_CURRENT_LIST_DIR}/../../toolchains/llvm/prebuilt/linux-x86_64/bin" ABSOLUTE)
set(CMAKE_C_COMPILER "${bin}/clang")
set(CMAKE_CXX_COMPILER "${bin}/clang++")
NDK
mkdir -p "$work/probe"
cat >"$work/probe/CMakeLists.txt" <<'PROBE'
cmake_minimum_required(VERSION 3.22)
project(probe CXX)
file(WRITE ${CMAKE_BINARY_DIR}/probe.cpp "int probe() { return 24; }\n")
add_library(probe STATIC ${CMAKE_BINARY_DIR}/probe.cpp)
message(STATUS "probe: abi=${ANDROID_ABI} platform=${ANDROID_PLATFORM} stl=${ANDROID_STL} android=${ANDROID} compiler=${CMAKE_CXX_COMPILER} pkgconfig=$ENV{PKG_CONFIG_LIBDIR}")
PROBE

fail() { echo "android toolchain: $*" >&2; exit 1; }
# The outer build's settings are not the phone build's.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CMAKE_COLOR_DIAGNOSTICS CMAKE_GENERATOR
configure() {  # BUILD_DIR args... ; prints cmake's output
  local b="$1"; shift
  cmake -S "$work/probe" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@" 2>&1
}

out=$(configure "$work/default" -DANDROID_NDK="$ndk") || fail "default configure failed: $out"
grep -q "probe: abi=arm64-v8a platform=android-24 stl=c++_shared android=TRUE compiler=$bin/clang++ pkgconfig=$src/build/android-deps/arm64-v8a/lib/pkgconfig" <<<"$out" \
  || fail "unexpected choices: $(grep 'probe:' <<<"$out")"
cmake --build "$work/default" >/dev/null || fail "the probe does not build with the stub compiler"

out=$(ANDROID_NDK_HOME="$ndk" configure "$work/v7a" -DANDROID_ABI=armeabi-v7a) || fail "armeabi-v7a from ANDROID_NDK_HOME failed: $out"
grep -q "probe: abi=armeabi-v7a " <<<"$out" || fail "armeabi-v7a not chosen"

if out=$(configure "$work/mips" -DANDROID_NDK="$ndk" -DANDROID_ABI=mips); then fail "an ABI the game does not ship was accepted"; fi
grep -q "ANDROID_ABI 'mips' is not one the game ships" <<<"$out" || fail "no clear message for a wrong ABI: $out"

if out=$(env -u ANDROID_NDK_HOME -u ANDROID_NDK_ROOT cmake -S "$work/probe" -B "$work/nondk" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" 2>&1); then
  fail "configured without an NDK"
fi
grep -q "No Android NDK: pass -DANDROID_NDK" <<<"$out" || fail "no clear message without an NDK: $out"
echo "android toolchain: ok"
