# vitrasolset: the settings dialog on its own. Links the settings and platform
# code only.
add_executable(vitrasolset vitrasolset.cpp)
target_link_libraries(vitrasolset PRIVATE vs_settings_dialog)
if(TARGET vs_artwork)
  target_link_libraries(vitrasolset PRIVATE vs_artwork)
endif()

install(TARGETS vitrasolset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES vitrasolset.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32)
  set(icon ${PROJECT_SOURCE_DIR}/display/artwork/vitrasolset-${size}.png)
  if(EXISTS ${icon})
    install(FILES ${icon}
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME vitrasolset.png)
  endif()
endforeach()
