# What the Linux cross builds share (aarch64-linux-gnu.cmake, arm-linux-gnueabihf.cmake):
# Debian's cross compiler for the target's triplet, and the target's libraries from
# Debian's multiarch packages (libncurses-dev:arm64, ...), found in /usr/lib/<triplet>.
# pkg-config reads only the target's .pc files, so that terminfo's library (and its
# static archive) is the target's, never the host's. ctest runs the test programs
# under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${linux_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${linux_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${linux_triplet})

# The cross compiler's own C library, then the multiarch folders of the system.
set(CMAKE_FIND_ROOT_PATH /usr/${linux_triplet} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the target's .pc files: Debian's pkg-config would otherwise report the host's
# library folder, and a static link would take the host's libtinfo.a.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${linux_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# A test program runs with the target's multiarch loader and libraries (libc6:arm64,
# libstdc++6:arm64, ...). Not with the cross compiler's copies in /usr/<triplet>: under
# qemu-arm a program loaded with those crashes in the child of a fork.
# They run on an emulated processor of the oldest kind the build is for (linux_qemu_model).
find_program(BLATTER_QEMU NAMES qemu-${linux_qemu_arch}-static qemu-${linux_qemu_arch})
if(BLATTER_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BLATTER_QEMU} -cpu ${linux_qemu_model})
endif()
