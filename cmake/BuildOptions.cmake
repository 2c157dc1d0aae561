# Every target of the project links quorvane_warnings privately: one place for the
# warning flags. The sanitizer and fuzzer switches apply to every source, so that the
# runtimes see all code.
add_library(quorvane_warnings INTERFACE)
target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 at -O3 reports impossible overlaps inside std::string concatenation (its bug
# 105329); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quorvane_warnings INTERFACE -Wno-restrict)
endif()
if(QUORVANE_WERROR)
  target_compile_options(quorvane_warnings INTERFACE -Werror)
endif()

# Results are defined to the bit by their roundings, whatever the thread count or the
# instruction set: a fused multiply-add rounds once where the code rounds twice, so none is
# formed, also where a build or a function clone targets a processor that has them.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffp-contract=off)
endif()

if(QUORVANE_SANITIZE OR QUORVANE_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
