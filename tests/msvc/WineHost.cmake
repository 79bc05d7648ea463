# Included by the checks that run a mingw build's vekhost.exe under wine
# (HOST, HOST_REQUIRED): fails when HOST is missing and required, else
# prints "skipped: ..." (the tests' skip pattern) and sets VEK_HOST_MISSING.
set(VEK_HOST_MISSING OFF)
if(NOT EXISTS "${HOST}")
  if(HOST_REQUIRED)
    message(FATAL_ERROR "no vekhost.exe at ${HOST} (VEK_WINE_HOST)")
  endif()
  message("skipped: ${HOST} is not built (the mingw preset), and VEK_WINE_HOST names none")
  set(VEK_HOST_MISSING ON)
endif()
