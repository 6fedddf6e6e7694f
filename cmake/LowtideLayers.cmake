# The build's rules for our own targets: one set of compiler flags, and
# include roots that give each target the layers it links and no others.

# Every target of ours links this, privately. Warnings on; the arithmetic's
# evaluation order is part of the sound, so multiply-adds are never fused and
# sums never reassociated. Sanitizers, when chosen, reach the whole project.
add_library(lowtide_options INTERFACE)
target_compile_options(lowtide_options INTERFACE -Wall -Wextra -ffp-contract=off -fno-fast-math)
if(LOWTIDE_FUZZ)
  # Coverage for libFuzzer everywhere, sanitizers so that a fault stops the run.
  target_compile_options(lowtide_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(lowtide_options INTERFACE -fsanitize=address,undefined)
elseif(LOWTIDE_TSAN)
  target_compile_options(lowtide_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(lowtide_options INTERFACE -fsanitize=thread)
elseif(LOWTIDE_SANITIZE)
  target_compile_options(lowtide_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(lowtide_options INTERFACE -fsanitize=address,undefined)
endif()

# lowtide_layer_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <dir>)
# Lets <target> (and, unless PRIVATE, whatever links it) include the headers
# of the source folder <dir> as "<dir>/Name.h". The include root is a folder
# of the build tree that holds a link to <dir> alone, so an include of any
# other layer fails to compile unless that layer is linked too.
function(lowtide_layer_headers target scope dir)
  string(REPLACE "/" "_" root_name ${dir})
  set(root ${CMAKE_BINARY_DIR}/layers/${root_name})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# lowtide_bundle(<target> BUNDLE <dir> EXPORTS <version script> SOURCES <source>... LINK <target>...)
# A plug-in bundle's shared object, <dir>/Contents/<arch>/<target>.so, and the
# bundle's Contents/Resources. Only what the version script lists is
# visible; everything of ours and of the static libraries stays inside.
function(lowtide_bundle target)
  cmake_parse_arguments(PARSE_ARGV 1 B "" "BUNDLE;EXPORTS" "SOURCES;LINK")
  add_library(${target} MODULE ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LINK} lowtide_options)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${B_EXPORTS}
    -Wl,--exclude-libs,ALL
    -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    LIBRARY_OUTPUT_DIRECTORY ${B_BUNDLE}/Contents/${LOWTIDE_BUNDLE_ARCH}
    LINK_DEPENDS ${B_EXPORTS})
  file(MAKE_DIRECTORY ${B_BUNDLE}/Contents/Resources)
endfunction()
