# The set-up the launcher runs: "cmake --install <build> --prefix <folder>" puts the programs with their data
# (which they look for beside themselves), the user guides, and a desktop entry with its icon under the prefix.
set(_morvane_lib lib/morvane)
install(TARGETS Morvane44 Morvane44CmndSvr Morvane443_Install RUNTIME DESTINATION ${_morvane_lib})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/help ${PROJECT_SOURCE_DIR}/data/Example_Item_Lists
                  ${PROJECT_SOURCE_DIR}/data/cvcatalogue ${PROJECT_SOURCE_DIR}/data/install/User-Guides
        DESTINATION ${_morvane_lib})
install(FILES ${PROJECT_SOURCE_DIR}/data/install/morvane.svg DESTINATION share/icons/hicolor/scalable/apps)
# The entry names the program by its installed path, which is known only once the prefix is.
install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications\")
    file(MAKE_DIRECTORY \"\${_dir}\")
    file(WRITE \"\${_dir}/morvane.desktop\" \"[Desktop Entry]
Type=Application
Name=Morvane
Comment=Model railway workstation for NCE command stations
Exec=\\\"\${CMAKE_INSTALL_PREFIX}/${_morvane_lib}/Morvane44\\\" %f
Icon=morvane
Terminal=false
Categories=Utility;
\")
    message(STATUS \"Installing: \${_dir}/morvane.desktop\")
")
