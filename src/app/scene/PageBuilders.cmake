# The page builders of the main scene, one per page, for the app target
# (and the screen tests, which build their scenes from the same pages):
#   include(${CMAKE_SOURCE_DIR}/src/app/scene/PageBuilders.cmake)
#   ... SOURCES ${KWO_PAGE_BUILDER_SOURCES} ... DEPS ${KWO_PAGE_BUILDER_DEPS}
set(_kwo_pages ${CMAKE_CURRENT_LIST_DIR})
set(KWO_PAGE_BUILDER_SOURCES
  ${_kwo_pages}/PageFrame.cpp
  ${_kwo_pages}/AdminLoginPageBuilder.cpp
  ${_kwo_pages}/UserLoginPageBuilder.cpp
  ${_kwo_pages}/ChangePasswordPageBuilder.cpp
  ${_kwo_pages}/SimplifiedLoginPageBuilder.cpp
  ${_kwo_pages}/SettingsPageBuilder.cpp
  ${_kwo_pages}/CodeInfoPageBuilder.cpp
  ${_kwo_pages}/DeviceInfoListPageBuilder.cpp)
set(KWO_PAGE_BUILDER_DEPS kwo_screens_account kwo_screens_devices kwo_platform_ui kwo_ui)
