// GlowErrorThrow.h - throws a GlowError, a C++ exception of Microsoft's
// runtime, from a source compiled with exceptions (GlowErrorThrow.cpp).
#ifndef VEK_TESTS_MSVC_GLOWERRORTHROW_H
#define VEK_TESTS_MSVC_GLOWERRORTHROW_H

[[noreturn]] void RaiseGlowError(int code);

#endif  // VEK_TESTS_MSVC_GLOWERRORTHROW_H
