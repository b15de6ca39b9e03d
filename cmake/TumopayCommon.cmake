# One interface target carries the language level, warnings and Qt safety
# defines for every library, program, test and benchmark of the project.
add_library(tumopay_options INTERFACE)
target_compile_features(tumopay_options INTERFACE cxx_std_20)
target_compile_definitions(tumopay_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS
  TUMOPAY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TUMOPAY_BUILD_DIR="${PROJECT_BINARY_DIR}"
  TUMOPAY_VERSION="${PROJECT_VERSION}")
target_compile_options(tumopay_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(TUMOPAY_WERROR)
  target_compile_options(tumopay_options INTERFACE -Werror)
endif()
if(TUMOPAY_SANITIZE)
  # float-cast-overflow is not part of "undefined" in GCC: numbers from outside
  # converted out of range must show up too. A report ends the test, so CI fails.
  set(_sanitizers address,undefined,float-cast-overflow)
  target_compile_options(tumopay_options INTERFACE -fsanitize=${_sanitizers}
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  target_link_options(tumopay_options INTERFACE -fsanitize=${_sanitizers})
endif()

if(TUMOPAY_FUZZ)
  # Coverage for libFuzzer in every library; the harnesses link the fuzzer itself.
  # clang 14 leaves sized deallocation off, which gcc and the code take for granted.
  target_compile_options(tumopay_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fsized-deallocation)
  target_link_options(tumopay_options INTERFACE -fsanitize=address,undefined)
endif()
if(TUMOPAY_TSAN)
  # Asio's fenced blocks use fences the sanitizer does not model (gcc warns);
  # its scheduler's locks order the handlers for the sanitizer all the same.
  target_compile_options(tumopay_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  target_link_options(tumopay_options INTERFACE -fsanitize=thread)
endif()

# tumopay_library(NAME DIR <folder> LIBS <deps...>)
# A static library made of every source below DIR; areas add files without
# touching any CMake file.
function(tumopay_library name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  set(_cpp ${_srcs})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC tumopay_options ${ARG_LIBS})
  else()
    # An area with headers only (or nothing yet) still links as a target.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE tumopay_options ${ARG_LIBS})
  endif()
endfunction()

# tumopay_add_qtest(NAME SOURCES <files...> LIBS <deps...> [LABELS ...] [TIMEOUT s])
# One Qt Test binary registered with CTest, run offscreen.
function(tumopay_add_qtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tumopay_options Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TUMOPAY_BUILD_DIR=${PROJECT_BINARY_DIR};TUMOPAY_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()

# Adds every immediate sub-folder of DIR that holds a CMakeLists.txt.
function(tumopay_add_subdirs dir)
  file(GLOB _children LIST_DIRECTORIES true ${dir}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()
