# vitrasolset: the settings dialog on its own. Links the settings, artwork and
# platform code only.
add_executable(vitrasolset vitrasolset.cpp)
target_link_libraries(vitrasolset PRIVATE vs_settings_dialog)

install(TARGETS vitrasolset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES vitrasolset.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32)
  install(FILES ${PROJECT_SOURCE_DIR}/artwork/vitrasolset-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME vitrasolset.png)
endforeach()
