# The compiler options of the four builds that CMakePresets.json names.

set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

find_program(CCACHE ccache)
if(CCACHE)
  # Only in its depend mode does ccache notice a change to a file brought in with #embed.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

add_compile_options(
  -std=c++23 -fconstexpr-steps=200000000 -Werror -Wall -Wextra -Wimplicit-fallthrough -Wvla
  -Wno-missing-field-initializers -Wno-c23-extensions -Wno-gnu-statement-expression)

# Firmware runs no static constructors or destructors, so every global must be a constant expression.
set(FIRMWARE_OPTIONS -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-c++-static-destructors
                     -fno-strict-aliasing -Wglobal-constructors)

if(BRIMWICK_FLAVOUR STREQUAL "arm")
  set(BRIMWICK_MACHINE arm)
  # Firmware gives an image 128 KiB of stack.
  add_compile_options(-Oz -flto -ffunction-sections -fdata-sections -Wframe-larger-than=4096)
  return()
endif()

set(BRIMWICK_MACHINE host)
add_compile_options(-fPIC)
list(APPEND FIRMWARE_OPTIONS -fvisibility=hidden)
add_link_options(-fuse-ld=lld-19)

if(BRIMWICK_FLAVOUR STREQUAL "host")
  add_compile_options(-O2 -ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections)
  return()
endif()

# vptr needs run-time type information, which firmware lacks. UEFI packs its records and requires that unaligned
# accesses work, so those are no finding.
set(sanitizers -fsanitize=address,undefined -fno-sanitize=vptr,alignment -fno-sanitize-recover=all)
add_compile_options(${sanitizers} -gline-tables-only -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS)
add_link_options(${sanitizers})
if(BRIMWICK_FLAVOUR STREQUAL "fuzz")
  add_compile_options(-O1 -fsanitize=fuzzer-no-link)
endif()
