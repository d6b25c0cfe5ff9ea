# What both forms of the program share, here and in the cross build of the
# Windows program: the rules that need no window system, and the start of the
# engine's view with the plug-ins. The including project provides the engine
# host `ui_host` and the five `*_plugin` libraries.
set(runner_folder ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(runner_top ${runner_folder}/.. ABSOLUTE)

add_library(runner_logic STATIC ${runner_folder}/command_line.cpp ${runner_folder}/window_rules.cpp)
target_include_directories(runner_logic PUBLIC ${runner_top})

set(brevanto_plugins
  file_dialogs_plugin secure_storage_plugin share_sheet_plugin
  speech_recognition_plugin url_launcher_plugin)

add_library(runner_engine STATIC ${runner_folder}/engine_view.cpp ${runner_folder}/plugin_registrant.cpp)
target_include_directories(runner_engine PUBLIC ${runner_top})
target_link_libraries(runner_engine PUBLIC ui_host ${brevanto_plugins})
