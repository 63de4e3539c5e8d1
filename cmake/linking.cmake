# How the programs are linked.
#
# By default every library is linked shared, as Debian links: a security
# fix in libpng, zlib or the C++ runtime then reaches the programs without
# a rebuild, and the package carries no embedded copy of them.
#
# MYR_STATIC_LINKING=ON links the C++ runtime and the small C libraries
# (terminfo, libpng, zlib) into the programs instead, for whoever wants the
# quicker start: most of a shared start-up goes to the dynamic loader
# resolving libstdc++'s relocations. Sanitizer and fuzz builds always keep
# the shared runtime their instrumentation expects.
#
#   MYR_TINFO_LIBRARIES  terminfo, for myr_core
#   MYR_PNG_LIBRARIES    libpng with zlib, for myr_core
#   myr_link_for_start_up(TARGET)  links an executable this way

option(MYR_STATIC_LINKING "Link libstdc++, libgcc, terminfo, libpng and zlib into the programs" OFF)
if(MYR_SANITIZE OR MYR_FUZZ OR MYR_TSAN)
  set(MYR_STATIC_LINKING OFF)
endif()

if(MYR_STATIC_LINKING)
  find_library(MYR_TINFO_ARCHIVE NAMES libtinfo.a HINTS ${TINFO_LIBRARY_DIRS})
  find_library(MYR_PNG_ARCHIVE NAMES libpng16.a libpng.a)
  find_library(MYR_ZLIB_ARCHIVE NAMES libz.a)
endif()

# An archive that is not there (a system without the static libraries)
# leaves that library shared: the programs still build and run.
if(MYR_STATIC_LINKING AND MYR_TINFO_ARCHIVE)
  set(MYR_TINFO_LIBRARIES ${MYR_TINFO_ARCHIVE})
else()
  set(MYR_TINFO_LIBRARIES PkgConfig::TINFO)
endif()
if(MYR_STATIC_LINKING AND MYR_PNG_ARCHIVE AND MYR_ZLIB_ARCHIVE)
  add_library(myr_png_archive INTERFACE)
  target_include_directories(myr_png_archive INTERFACE ${PNG_INCLUDE_DIRS})
  target_compile_definitions(myr_png_archive INTERFACE ${PNG_DEFINITIONS})
  target_link_libraries(myr_png_archive INTERFACE ${MYR_PNG_ARCHIVE} ${MYR_ZLIB_ARCHIVE} m)
  set(MYR_PNG_LIBRARIES myr_png_archive)
else()
  set(MYR_PNG_LIBRARIES PNG::PNG)
endif()

# The relative relocations of a position-independent program in their
# packed form: 744 bytes instead of 95 KB of tables read at every start.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" MYR_LINKER_PACKS_RELOCATIONS)

function(myr_link_for_start_up target)
  # Only what is used is loaded (the editor needs no libpng). Binding is
  # left lazy: binding every symbol at start (-z now) measured slower than
  # the few calls a session makes.
  target_link_options(${target} PRIVATE LINKER:--as-needed LINKER:-O1)
  if(MYR_LINKER_PACKS_RELOCATIONS)
    target_link_options(${target} PRIVATE LINKER:-z,pack-relative-relocs)
  endif()
  if(MYR_STATIC_LINKING)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
