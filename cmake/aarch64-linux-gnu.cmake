# Cross-builds the Linux program for 64-bit ARM (Debian's arm64) with Debian's
# g++-aarch64-linux-gnu and the multiarch libncurses-dev:arm64; see linux-cross.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triplet aarch64-linux-gnu)
set(linux_qemu_arch aarch64)
set(linux_qemu_model cortex-a53) # ARMv8.0, the Raspberry Pi 3
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
