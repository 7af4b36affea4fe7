# vitrasolset: the settings dialog on its own. Links the dialog and what it
# stands on; nothing of the saver's refresh, windows or start-up.
add_executable(vitrasolset vitrasolset.cpp)
target_link_libraries(vitrasolset PRIVATE vs_dialog)

install(TARGETS vitrasolset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES vitrasolset.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32)
  install(FILES ${PROJECT_SOURCE_DIR}/artwork/vitrasolset-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME vitrasolset.png)
endforeach()
