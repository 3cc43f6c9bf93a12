# Run by cmake --install (and by CPack): writes the desktop entry with the launcher's full path
# under the prefix being installed to, which is known only now (--prefix, or /usr for the
# package), and installs it. Set before: vorka_entry_source, vorka_entry_dir (a build folder),
# vorka_launcher_dir and vorka_applications_dir (both relative to the prefix).
set(VORKA_LAUNCHER "${CMAKE_INSTALL_PREFIX}/${vorka_launcher_dir}/vorka-desktop")
# One copy per destination, so that installations to several prefixes at once do not meet.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(entry "${vorka_entry_dir}/${destination}/vorka.desktop")
configure_file("${vorka_entry_source}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${vorka_applications_dir}" TYPE FILE FILES "${entry}")
