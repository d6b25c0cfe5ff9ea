# Messages to lines (mail_bench.cpp); the PDF attachment comes from the fixtures.
brevanto_qt_bench(mail_bench mail_bench.cpp)
target_link_libraries(mail_bench PRIVATE mail)
target_compile_definitions(mail_bench PRIVATE BREVANTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
