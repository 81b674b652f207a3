# Clang and lld, set up to make freestanding PE32+ files for AArch64. Of libc++ only the headers are used;
# config/ configures them and include/ declares the little of the C library that they mention.

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_CXX_COMPILER_TARGET aarch64-unknown-windows-gnu)
set(CMAKE_AR llvm-ar-19 CACHE FILEPATH "")
set(CMAKE_RANLIB true CACHE FILEPATH "")

string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -ffreestanding -nostdlibinc -U_WIN32 -U__MINGW32__ -mno-stack-arg-probe
  -isystem ${CMAKE_CURRENT_LIST_DIR}/config -isystem /usr/lib/llvm-19/include/c++/v1
  -isystem ${CMAKE_CURRENT_LIST_DIR}/include)

set(CMAKE_CXX_LINK_EXECUTABLE
  "lld-link-19 -lldmingw /nodefaultlib /opt:ref /opt:icf /WX /Brepro <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> /out:<TARGET>")
