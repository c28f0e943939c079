# The Windows program: one static blatter.exe, which needs nothing beside it (the C++
# runtime and the threads library are linked in, natively built too), and its release,
# made with cpack: one ZIP of blatter.exe, the user's README (docs/README.user.md, as
# README.txt) and the manual as plain text with Windows line ends.
target_link_options(blatter PRIVATE -static)

install(TARGETS blatter RUNTIME DESTINATION .)
configure_file(docs/README.user.md README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(man/blatter-windows.txt blatter.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/blatter.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The release's name for it, as packaging/build gives it too.
set(CPACK_PACKAGE_FILE_NAME blatter-${PROJECT_VERSION}-win64)
set(CPACK_STRIP_FILES ON)
include(CPack)
