# Every target sees the shared Qt headers: precompiled once for the whole build
# and reused by every target, or included as plain text with HX_PCH=OFF, which
# lets ccache share objects between checkouts in different folders (it cannot
# cache a precompiled header's users). None of the Qt headers in it looks at
# the per-module QT_*_LIB macros, so one header serves targets that link
# different modules.
option(HX_PCH "Precompile the shared Qt headers" ON)
if(HX_PCH)
    set(anchor ${CMAKE_BINARY_DIR}/hx_pch_anchor.cpp)
    if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Generated: the target that builds the shared precompiled header.\n")
    endif()
    # Qt's headers and options without the module macros, which gcc would
    # then ask of every user: a target without QtWidgets defines no
    # QT_WIDGETS_LIB.
    add_library(hx_pch OBJECT ${anchor})
    foreach(module Core Gui Widgets)
        target_include_directories(hx_pch SYSTEM PRIVATE $<TARGET_PROPERTY:Qt5::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_compile_options(hx_pch PRIVATE $<TARGET_PROPERTY:Qt5::Core,INTERFACE_COMPILE_OPTIONS>)
    target_compile_definitions(hx_pch PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    target_precompile_headers(hx_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/hx_pch.h)
endif()
function(hx_use_pch target)
    if(HX_PCH)
        target_precompile_headers(${target} REUSE_FROM hx_pch)
    else()
        target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/hx_pch.h)
    endif()
endfunction()

# Re-runs moc for a target whenever its globbed source list changes: the
# Ninja generator otherwise keeps moc's old dependency file, which does not
# know a file that was added after the first build.
function(hx_autogen_follows_sources target)
    set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    string(REPLACE ";" "\n" content "${ARGN}")
    set(previous "")
    if(EXISTS ${listfile})
        file(READ ${listfile} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${listfile} "${content}")
        # Forget moc's stamp so it scans the new list at the next build.
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# hx_add_library(<folder> [PUBLIC <targets>...] [PRIVATE <targets>...])
# Builds every .cpp/.h of the calling folder into the static library
# hx_<folder> (alias hx::<folder>).
function(hx_add_library name)
    cmake_parse_arguments(A "" "" "PUBLIC;PRIVATE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    # A library that holds no code yet still exists, so others can link it.
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/hx_${name}_anchor.cpp)
    if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Generated: keeps the library non-empty.\n")
    endif()
    add_library(hx_${name} STATIC ${sources} ${anchor})
    add_library(hx::${name} ALIAS hx_${name})
    target_include_directories(hx_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(hx_${name} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
    hx_use_pch(hx_${name})
    hx_autogen_follows_sources(hx_${name} ${sources})
endfunction()

# hx_add_test(<library> [WEB] [SHARDS <n>] [LIBS <targets>...])
# One Qt Test executable per library: every .cpp in tests/<library>/ plus the
# shared harness. WEB runs it on the xcb platform (the web engine needs
# OpenGL); all others run offscreen. SHARDS registers the executable as n
# CTest tests <library>_1 … <library>_n, each running every n-th test class,
# so a long executable runs side by side with itself.
function(hx_add_test name)
    cmake_parse_arguments(A "WEB" "SHARDS" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_anchor.cpp)
    if(NOT EXISTS ${anchor})
        file(WRITE ${anchor} "// Generated: keeps the test executable non-empty.\n")
    endif()
    add_executable(test_${name} ${sources} ${anchor})
    target_link_libraries(test_${name} PRIVATE hx_testharness ${A_LIBS})
    hx_use_pch(test_${name})
    hx_autogen_follows_sources(test_${name} ${sources})
    target_compile_definitions(test_${name} PRIVATE
        HX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        HX_TEST_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
    if(A_WEB)
        set(platform "QT_QPA_PLATFORM=xcb;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;QTWEBENGINE_DISABLE_SANDBOX=1")
    else()
        set(platform "QT_QPA_PLATFORM=offscreen")
    endif()
    set(environment "${platform};HX_RESOURCES_DIR=${HX_RESOURCES_DIR}/")
    if(A_SHARDS)
        foreach(shard RANGE 1 ${A_SHARDS})
            math(EXPR index "${shard} - 1")
            add_test(NAME ${name}_${shard} COMMAND test_${name})
            set_tests_properties(${name}_${shard} PROPERTIES TIMEOUT 600
                ENVIRONMENT "${environment};HX_TEST_SHARD=${index}/${A_SHARDS}")
        endforeach()
    else()
        add_test(NAME ${name} COMMAND test_${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
    endif()
    # Pictures from outside are decoded by the program's decoder process.
    add_dependencies(test_${name} hx_resources hoardex-picture-decoder)
endfunction()
