# Builds program sources once more the way the original machine's build would: no hosted
# runtime, no exceptions, no RTTI, only the standard headers of platform/libc/ and the
# seam without any platform's inline bodies. The objects are part of the default build
# and linked into nothing, so a throw, a typeid or any other header in gfx/, palette/ or
# intro/ breaks the build at once; tests/seam checks what the objects call.
include_guard(GLOBAL)

set_property(GLOBAL PROPERTY bbs_freestanding_objects "")

function(bbs_freestanding_check name)
  add_library(${name} OBJECT ${ARGN})
  # The sanitizers are a hosted runtime of their own: a build with them (the asan preset)
  # leaves them out here, so the objects call what the original machine's build would.
  target_compile_options(${name} PRIVATE -ffreestanding -fno-exceptions -fno-rtti -nostdinc
                                         -nostdinc++ -fno-sanitize=all)
  target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/platform/seam_only)
  target_include_directories(${name} SYSTEM BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/platform/libc/include)
  set_property(GLOBAL APPEND PROPERTY bbs_freestanding_objects ${name})
endfunction()
