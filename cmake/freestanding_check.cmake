# Builds program sources once more the way the original machine's build would: no hosted
# runtime assumed, no exceptions, no RTTI. The objects are part of the default build and
# linked into nothing, so a throw, a typeid or a hosted-only header in gfx/, palette/ or
# intro/ breaks the build at once.
include_guard(GLOBAL)

function(bbs_freestanding_check name)
  add_library(${name} OBJECT ${ARGN})
  target_compile_options(${name} PRIVATE -ffreestanding -fno-exceptions -fno-rtti)
endfunction()
