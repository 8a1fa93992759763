# Install rules of the library package (component "library"): the public header, the
# static libraries of the engine behind it, and the package config that gives
# Quilmora::quilmora to find_package(Quilmora).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUILMORA_PACKAGE_TARGETS geometry clip2d model clip3d mesh quilmora_api quilmora_lib)
if(QUILMORA_WITH_ASSIMP)
  list(APPEND QUILMORA_PACKAGE_TARGETS quilmora_reader)
endif()
# In a folder of their own: the engine's libraries have plain names (libmodel.a).
install(TARGETS ${QUILMORA_PACKAGE_TARGETS} EXPORT QuilmoraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/quilmora COMPONENT library)
install(FILES ${PROJECT_SOURCE_DIR}/include/quilmora/quilmora.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quilmora COMPONENT library)

# The engine's parallel passes use oneTBB unless the build leaves it out.
if(NOT DEFINED QUILMORA_WITH_TBB OR QUILMORA_WITH_TBB)
  set(QUILMORA_PACKAGE_NEEDS_TBB ON)
else()
  set(QUILMORA_PACKAGE_NEEDS_TBB OFF)
endif()
set(QUILMORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quilmora)
install(EXPORT QuilmoraTargets NAMESPACE Quilmora:: DESTINATION ${QUILMORA_CMAKE_DIR}
        COMPONENT library)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuilmoraConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuilmoraConfig.cmake
                              INSTALL_DESTINATION ${QUILMORA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuilmoraConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuilmoraConfig.cmake
              ${PROJECT_BINARY_DIR}/QuilmoraConfigVersion.cmake
        DESTINATION ${QUILMORA_CMAKE_DIR} COMPONENT library)
