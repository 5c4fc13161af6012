# The network and media harnesses (included by fuzz/CMakeLists.txt, which sets `root` and
# the sanitizer flags): the publisher's answer models and descriptor, and the image loader.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_STB REQUIRED IMPORTED_TARGET stb)
add_executable(fuzz_server_models ${CMAKE_CURRENT_LIST_DIR}/server_models_fuzz.cpp
               ${root}/server/JsonFields.cpp ${root}/server/Root.cpp ${root}/server/UserApp.cpp
               ${root}/server/Account.cpp ${root}/server/Placement.cpp ${root}/server/AppList.cpp
               ${root}/server/CrossPromoDescriptor.cpp)
add_executable(fuzz_image_loader ${CMAKE_CURRENT_LIST_DIR}/image_loader_fuzz.cpp ${root}/engine/platform/image_file.cpp
               ${CMAKE_CURRENT_LIST_DIR}/stb_image_impl.cpp)
target_include_directories(fuzz_image_loader PRIVATE ${FUZZ_STB_INCLUDE_DIRS})
# stb copies zero bytes of an empty IDAT chunk into a buffer not yet allocated (memcpy from
# null, length 0): harmless, and not ours to mend. Only that check is off, only in stb.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/stb_image_impl.cpp PROPERTIES
                            COMPILE_OPTIONS -fno-sanitize=nonnull-attribute)
