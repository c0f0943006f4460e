# The binding support both state plug-ins link: a static library built
# against the published header only, so it serves the bundles (through the
# shim) and the tests (through the host library) alike.
add_library(zekbinding STATIC ${CMAKE_SOURCE_DIR}/plugins/binding/pattr_common.cpp
            ${CMAKE_SOURCE_DIR}/plugins/binding/pattr_obex.cpp)
target_include_directories(zekbinding PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
set_target_properties(zekbinding PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden
                      VISIBILITY_INLINES_HIDDEN ON)
add_dependencies(zekbinding zekapi)
if(TARGET plugins_binding_binding_test)
  target_link_libraries(plugins_binding_binding_test PRIVATE zekbinding)
endif()
