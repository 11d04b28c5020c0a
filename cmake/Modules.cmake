# One static library per source folder, so a half-written folder never breaks
# the others and each layer's allowed includes stay explicit.
function(ty_module name dir)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    # Object libraries: every object is linked, so self-registering types (TY_REGISTER) stay in.
    add_library(${name} OBJECT ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${TY_WARNINGS})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
    set_property(GLOBAL APPEND PROPERTY TY_STATIC_MODULES ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# One gtest binary per test folder.
function(ty_test_dir name dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${TY_WARNINGS})
  target_compile_definitions(${name} PRIVATE TY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  ty_link_whole(${name} ${T_DEPS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TY_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Executables name every module they need directly (object files of object libraries are
# only linked into targets that link them directly).
function(ty_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
