# Use ccache for every compile when it is installed.
find_program(ZANT_CCACHE ccache)
if(ZANT_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${ZANT_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${ZANT_CCACHE}")
endif()
