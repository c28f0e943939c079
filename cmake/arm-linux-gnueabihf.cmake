# Cross-builds the Linux program for 32-bit ARM with hardware floating point (Debian's
# armhf, Raspberry Pi OS) with Debian's g++-arm-linux-gnueabihf and the multiarch
# libncurses-dev:armhf; see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(linux_triplet arm-linux-gnueabihf)
set(linux_qemu_arch arm)
set(linux_qemu_model cortex-a7) # ARMv7, the Raspberry Pi 2; not the ARMv6 of the Pi 1 and Zero
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
