# vitrasol: the screen saver. main() only; everything else is in the libraries.
add_executable(vitrasol vitrasol.cpp)
target_link_libraries(vitrasol PRIVATE vs_shell)
install(TARGETS vitrasol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
