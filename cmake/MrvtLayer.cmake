# Shared compile settings and the one-library-per-folder rule of the tree.

add_library(mrvt_options INTERFACE)
target_include_directories(mrvt_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(mrvt_options INTERFACE -Wall -Wextra -Wpedantic)
if(MRVT_WERROR)
  target_compile_options(mrvt_options INTERFACE -Werror)
endif()
if(MRVT_SANITIZE STREQUAL "address-undefined")
  target_compile_options(mrvt_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(mrvt_options INTERFACE -fsanitize=address,undefined)
elseif(MRVT_SANITIZE STREQUAL "thread")
  target_compile_options(mrvt_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(mrvt_options INTERFACE -fsanitize=thread)
endif()

# mrvt_add_layer(NAME DEPS...): a static library of every .cpp below the calling folder.
# A folder that has no sources yet gives an interface library, so dependants link either way.
function(mrvt_add_layer name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC mrvt_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE mrvt_options ${ARGN})
  endif()
endfunction()

# mrvt_add_tool(NAME DEPS...): one executable of every .cpp in the calling folder.
function(mrvt_add_tool name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE mrvt_options ${ARGN})
endfunction()
