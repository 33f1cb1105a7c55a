# What a holder installs on Windows, made by a cross build with the desktop program:
#  - target qorva-windows-bundle: ${CMAKE_BINARY_DIR}/windows-bundle, the installed folder as
#    it will be (the programs, the Qt DLLs and the plugins Qt loads, the MinGW runtime DLLs
#    that Qt's DLLs use, all stripped); the program runs from there as installed.
#  - target qorva-msi: ${CMAKE_BINARY_DIR}/qorva-<version>-x64.msi, made from that folder
#    with wixl (msitools): per-machine into Program Files, a Start-menu shortcut, and a
#    major upgrade, so a newer MSI replaces an older one.
#  - qorva-open, the administrator's program, is not the holders': the same target puts it
#    in a zip of its own, ${CMAKE_BINARY_DIR}/qorva-open-<version>-windows.zip.
# The help pages are compiled into the program, so there is no help file to install.
find_program(QORVA_WIXL wixl)

set(bundle ${CMAKE_BINARY_DIR}/windows-bundle)

# The runtime DLLs of Debian's MinGW-w64 (POSIX threads) that Qt's DLLs link against.
set(QORVA_MINGW_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}")
    # The compiler names only its own libraries; the threads library is the system's.
    find_file(QORVA_${dll}_PATH ${dll} PATHS /usr/${QORVA_MINGW}/lib NO_DEFAULT_PATH REQUIRED)
    set(found ${QORVA_${dll}_PATH})
  endif()
  list(APPEND QORVA_MINGW_RUNTIME ${found})
endforeach()

set(qt_dlls)
foreach(module Core Gui Widgets PrintSupport Concurrent)
  list(APPEND qt_dlls $<TARGET_FILE:Qt6::${module}>)
endforeach()
# Plugin folder, then plugin target: the platform integration and the native style (Qt 6
# prints on Windows from PrintSupport itself, with no plugin).
set(qt_plugins
  platforms Qt6::QWindowsIntegrationPlugin
  styles Qt6::QWindowsVistaStylePlugin)

set(copy_plugins)
set(wxs_plugin_dirs)
set(plugin_refs)
set(strip_plugin_files)
while(qt_plugins)
  list(POP_FRONT qt_plugins folder plugin)
  list(APPEND copy_plugins
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}> ${bundle}/${folder}/)
  list(APPEND strip_plugin_files ${bundle}/${folder}/$<TARGET_FILE_NAME:${plugin}>)
  string(APPEND wxs_plugin_dirs
    "          <Directory Id=\"dir_${folder}\" Name=\"${folder}\">\n"
    "            <Component Id=\"c_${folder}\" Guid=\"*\" Win64=\"yes\">\n"
    "              <File Id=\"f_${folder}\" Source=\"${folder}/$<TARGET_FILE_NAME:${plugin}>\" KeyPath=\"yes\"/>\n"
    "            </Component>\n"
    "          </Directory>\n")
  string(APPEND plugin_refs "      <ComponentRef Id=\"c_${folder}\"/>\n")
endwhile()

# Every program and DLL of the folder stripped of its symbols and debug information, as Debian's
# MinGW runtime DLLs and Qt's come with them (libstdc++ alone is 24 MB, 2 MB stripped); what a
# DLL gives its users is its export table, which stays.
set(strip)
if(CMAKE_STRIP)
  set(strip_files ${bundle}/qorva-encryptor.exe ${bundle}/qorva.exe)
  foreach(module Core Gui Widgets PrintSupport Concurrent)
    list(APPEND strip_files ${bundle}/$<TARGET_FILE_NAME:Qt6::${module}>)
  endforeach()
  foreach(dll IN LISTS QORVA_MINGW_RUNTIME)
    cmake_path(GET dll FILENAME name)
    list(APPEND strip_files ${bundle}/${name})
  endforeach()
  list(APPEND strip_files ${strip_plugin_files})
  set(strip COMMAND ${CMAKE_STRIP} --strip-all ${strip_files})
endif()
add_custom_target(qorva-windows-bundle ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qorva-encryptor>
          $<TARGET_FILE:qorva> ${qt_dlls} ${QORVA_MINGW_RUNTIME} ${bundle}/
  ${copy_plugins}
  ${strip}
  COMMENT "The Windows program folder in ${bundle}"
  VERBATIM)
add_dependencies(qorva-windows-bundle qorva-encryptor qorva)

# The root folder's files, one component each (a component's key file tells the installer
# whether it is there).
set(root_files qorva-encryptor.exe qorva.exe)
foreach(module Core Gui Widgets PrintSupport Concurrent)
  list(APPEND root_files $<TARGET_FILE_NAME:Qt6::${module}>)
endforeach()
foreach(dll IN LISTS QORVA_MINGW_RUNTIME)
  cmake_path(GET dll FILENAME name)
  list(APPEND root_files ${name})
endforeach()
set(wxs_root_files)
set(root_refs)
set(n 0)
foreach(file IN LISTS root_files)
  math(EXPR n "${n} + 1")
  set(id f${n})
  if(file STREQUAL "qorva-encryptor.exe")
    set(id program)
  endif()
  string(APPEND wxs_root_files
    "          <Component Id=\"c${n}\" Guid=\"*\" Win64=\"yes\">\n"
    "            <File Id=\"${id}\" Source=\"${file}\" KeyPath=\"yes\"/>\n"
    "          </Component>\n")
  string(APPEND root_refs "      <ComponentRef Id=\"c${n}\"/>\n")
endforeach()

set(QORVA_WXS_FILES "${wxs_root_files}${wxs_plugin_dirs}")
set(QORVA_WXS_REFS "${root_refs}${plugin_refs}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qorva.wxs.in
               ${CMAKE_BINARY_DIR}/qorva.wxs.gen @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/qorva.wxs INPUT ${CMAKE_BINARY_DIR}/qorva.wxs.gen)

set(QORVA_MSI ${CMAKE_BINARY_DIR}/qorva-${PROJECT_VERSION}-x64.msi)
set(QORVA_OPEN_ZIP ${CMAKE_BINARY_DIR}/qorva-open-${PROJECT_VERSION}-windows.zip)
if(QORVA_WIXL)
  add_custom_target(qorva-msi ALL
    COMMAND ${QORVA_WIXL} -a x64 -o ${QORVA_MSI} ${CMAKE_BINARY_DIR}/qorva.wxs
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:qorva-open>
            ${CMAKE_BINARY_DIR}/qorva-open-zip/qorva-open.exe
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/qorva-open-zip
            ${CMAKE_COMMAND} -E tar cf ${QORVA_OPEN_ZIP} --format=zip qorva-open.exe
    WORKING_DIRECTORY ${bundle}
    BYPRODUCTS ${QORVA_MSI} ${QORVA_OPEN_ZIP}
    COMMENT "The installer ${QORVA_MSI}"
    VERBATIM)
  add_dependencies(qorva-msi qorva-windows-bundle qorva-open)
endif()
