# The Windows program: wWinMain, its window and its resources, on top of what
# shared.cmake defines.
set(runner_win32_folder ${CMAKE_CURRENT_LIST_DIR})

add_library(runner_win32 STATIC
  ${runner_win32_folder}/main_window.cpp
  ${runner_win32_folder}/single_copy.cpp
  ${runner_win32_folder}/system_theme.cpp
  ${runner_win32_folder}/win32_window.cpp
)
target_link_libraries(runner_win32 PUBLIC runner_engine runner_logic dwmapi advapi32 user32 shell32 ole32)
# The wide forms of the system calls, also behind the headers' macros.
target_compile_definitions(runner_win32 PUBLIC UNICODE _UNICODE)

add_executable(Brevanto WIN32 ${runner_win32_folder}/main.cpp ${runner_win32_folder}/Brevanto.rc)
# The resource script finds its icon and manifest beside itself.
target_include_directories(Brevanto PRIVATE ${runner_win32_folder})
target_link_libraries(Brevanto PRIVATE runner_win32 ole32 shell32)
if(MINGW)
  # The entry is wWinMain.
  target_link_options(Brevanto PRIVATE -municode)
endif()
