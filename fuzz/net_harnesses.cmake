# The network and media harnesses (included by fuzz/CMakeLists.txt, which sets `root` and
# the sanitizer flags): the publisher's answer models and descriptor, and the image loader.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_STB REQUIRED IMPORTED_TARGET stb)
add_executable(fuzz_server_models ${CMAKE_CURRENT_LIST_DIR}/server_models_fuzz.cpp
               ${root}/server/JsonFields.cpp ${root}/server/Root.cpp ${root}/server/UserApp.cpp
               ${root}/server/Account.cpp ${root}/server/Placement.cpp ${root}/server/AppList.cpp
               ${root}/server/CrossPromoDescriptor.cpp)
add_executable(fuzz_image_loader ${CMAKE_CURRENT_LIST_DIR}/image_loader_fuzz.cpp ${root}/engine/platform/image_file.cpp)
target_link_libraries(fuzz_image_loader PRIVATE PkgConfig::FUZZ_STB)
