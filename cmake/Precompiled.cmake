# Parsing the standard headers is half of the cost of compiling a file, so each kind of code has them precompiled.
# The text is piped in, and so names no path of this checkout: ccache can then serve one checkout from another.

add_custom_target(precompiled)

function(_brimwick_precompile kind options)
  get_directory_property(common COMPILE_OPTIONS)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS}")
  if(CMAKE_CXX_COMPILER_TARGET)
    list(APPEND flags --target=${CMAKE_CXX_COMPILER_TARGET})
  endif()
  set(output ${PROJECT_BINARY_DIR}/${kind}.pch)
  add_custom_command(OUTPUT ${output} DEPENDS ${CMAKE_CXX_COMPILER} WORKING_DIRECTORY / VERBATIM
    COMMAND printf "#include <%s>\\n" ${ARGN} | ${CMAKE_CXX_COMPILER} ${flags} ${common} ${options}
            -fpch-instantiate-templates -Xclang -fno-pch-timestamp -x c++-header - -o ${output})
  add_custom_target(precompiled-${kind} DEPENDS ${output})
  add_dependencies(precompiled precompiled-${kind})
endfunction()

set(headers algorithm array bit concepts expected iterator new optional span string_view utility)
_brimwick_precompile(firmware "${FIRMWARE_OPTIONS}" ${headers})
if(BRIMWICK_MACHINE STREQUAL "host")
  list(APPEND headers chrono deque filesystem fstream functional map memory set sstream string unordered_map vector)
  _brimwick_precompile(hosted "" ${headers})
  _brimwick_precompile(test -DGTEST_HAS_PTHREAD=1 ${headers} gtest/gtest.h)
endif()

# Kind is firmware, hosted or test.
function(_brimwick_compile_as target kind)
  if(kind STREQUAL "firmware")
    target_compile_options(${target} PRIVATE ${FIRMWARE_OPTIONS})
  endif()
  target_compile_options(${target} PRIVATE -include-pch ${PROJECT_BINARY_DIR}/${kind}.pch)
  add_dependencies(${target} precompiled-${kind})
endfunction()
