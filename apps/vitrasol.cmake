# vitrasol: the screen saver. main() only; everything else is in the libraries.
add_executable(vitrasol vitrasol.cpp)
target_link_libraries(vitrasol PRIVATE vs_shell)
install(TARGETS vitrasol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# XScreenSaver's settings program finds a saver's description by its name.
install(FILES vitrasol.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
# MATE's screen saver lists the entries of this folder; it runs only savers
# from XScreenSaver's folder, so the entry names the link the package puts there.
install(FILES screensavers/vitrasol.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
foreach(size 16 32)
  install(FILES ${PROJECT_SOURCE_DIR}/artwork/vitrasol-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME vitrasol.png)
endforeach()
