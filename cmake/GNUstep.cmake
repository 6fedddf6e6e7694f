# GNUstep's Foundation and AppKit for the Audio Unit build's Cocoa view:
# Objective-C++ sources (.mm) compiled by the C++ compiler with GNUstep's
# flags, as gnustep-config gives them, linked against its libraries.
#
# lowtide_gnustep: an interface target with GNUstep's definitions, runtime
# flags and headers (as system headers: their warnings are not ours) for the
# Objective-C++ sources of whatever links it, and its GUI libraries.

set(CMAKE_OBJCXX_COMPILER ${CMAKE_CXX_COMPILER})
enable_language(OBJCXX)
set(CMAKE_OBJCXX_STANDARD ${CMAKE_CXX_STANDARD})
set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)
set(CMAKE_OBJCXX_EXTENSIONS OFF)
set(CMAKE_OBJCXX_VISIBILITY_PRESET hidden)

find_program(GNUSTEP_CONFIG gnustep-config)
if(NOT GNUSTEP_CONFIG)
  message(FATAL_ERROR "gnustep-config not found: the Audio Unit view needs GNUstep "
                      "(scripts/deps build installs it), or configure with -DLOWTIDE_AU_VIEW=OFF")
endif()

execute_process(COMMAND ${GNUSTEP_CONFIG} --objc-flags OUTPUT_VARIABLE gnustep_cflags
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${GNUSTEP_CONFIG} --gui-libs OUTPUT_VARIABLE gnustep_libs
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(gnustep_cflags UNIX_COMMAND "${gnustep_cflags}")
separate_arguments(gnustep_libs UNIX_COMMAND "${gnustep_libs}")

# Of the compile flags only what the headers and the runtime need: the
# definitions, header folders that exist, exceptions and the constant-string
# class. Optimisation, debugging, dependency files and warnings stay the
# project's.
set(gnustep_definitions)
set(gnustep_includes)
set(gnustep_options -fobjc-call-cxx-cdtors)
foreach(flag IN LISTS gnustep_cflags)
  if(flag MATCHES "^-D(.+)")
    list(APPEND gnustep_definitions ${CMAKE_MATCH_1})
  elseif(flag MATCHES "^-I(.+)")
    if(IS_ABSOLUTE "${CMAKE_MATCH_1}" AND IS_DIRECTORY "${CMAKE_MATCH_1}")
      list(APPEND gnustep_includes ${CMAKE_MATCH_1})
    endif()
  elseif(flag MATCHES "^-f(exceptions|objc-exceptions|constant-string-class=.*|no-strict-aliasing)$"
         OR flag STREQUAL "-pthread")
    list(APPEND gnustep_options ${flag})
  endif()
endforeach()
set(gnustep_link)
foreach(flag IN LISTS gnustep_libs)
  if(flag MATCHES "^-l(.+)")
    list(APPEND gnustep_link ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES gnustep_definitions)

add_library(lowtide_gnustep INTERFACE)
target_compile_definitions(lowtide_gnustep INTERFACE
  "$<$<COMPILE_LANGUAGE:OBJCXX>:${gnustep_definitions}>")
target_include_directories(lowtide_gnustep SYSTEM INTERFACE
  "$<$<COMPILE_LANGUAGE:OBJCXX>:${gnustep_includes}>")
target_compile_options(lowtide_gnustep INTERFACE
  "$<$<COMPILE_LANGUAGE:OBJCXX>:${gnustep_options}>")
target_link_libraries(lowtide_gnustep INTERFACE ${gnustep_link} Threads::Threads)

# In the sanitized build, LeakSanitizer's suppressions of what GNUstep keeps
# for the life of the process go into every program that links it, so that
# its runs, and listing its tests, report only leaks of ours.
if(LOWTIDE_SANITIZE)
  add_library(lowtide_gnustep_leaks OBJECT ${CMAKE_CURRENT_LIST_DIR}/GNUstepLeaks.cpp)
  target_link_libraries(lowtide_gnustep_leaks PRIVATE lowtide_options)
  target_link_libraries(lowtide_gnustep INTERFACE $<TARGET_OBJECTS:lowtide_gnustep_leaks>)
  # The object file alone names no build order; without this a target built
  # on its own can link before the object exists.
  add_dependencies(lowtide_gnustep lowtide_gnustep_leaks)
endif()

# lowtide_gnustep_loader(<target>)
# The same for a program that has GNUstep only through a bundle it loads.
function(lowtide_gnustep_loader target)
  if(LOWTIDE_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/GNUstepLeaks.cpp)
  endif()
endfunction()
