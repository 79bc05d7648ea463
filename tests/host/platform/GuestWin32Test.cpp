// RunGuest on Windows: a body that raises an exception, a C++ exception of
// Microsoft's runtime among them, or aborts comes back with how it ended;
// and a C++ exception's type and a decorated caller are named as a person
// writes them.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/GuestWin32.h"
#include "platform/HostPlatform.h"
#include "platform/ThrowInfoWin32.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

void NeverCalled(const vekHostPlatform::GuestEnd&) {
    ADD_FAILURE() << "RunGuest did not come back";
}

uint32_t Address(const void* object) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

// What Microsoft's compiler lays out for a thrown GlowError, and raises.
void ThrowGlowError(void*) {
    using namespace vekHostPlatform::win32;
    static const struct {
        MsvcTypeDescriptor head;
        char name[16];
    } type = {{0, 0}, ".?AVGlowError@@"};
    static const MsvcCatchableType catchable = {0, Address(&type), {0, -1, 0}, 4, 0};
    static const MsvcCatchableTypeArray catchables = {1, Address(&catchable)};
    static const MsvcThrowInfo info = {0, 0, 0, Address(&catchables)};
    static int thrown = 7;
    const ULONG_PTR parameters[] = {kCxxThrowMagics[0], reinterpret_cast<ULONG_PTR>(&thrown),
                                    reinterpret_cast<ULONG_PTR>(&info)};
    RaiseException(kCxxExceptionCode, EXCEPTION_NONCONTINUABLE, kCxxThrowParameters, parameters);
}

void WriteThroughNull(void*) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void Abort(void*) { std::abort(); }

void Return(void* argument) { *static_cast<int*>(argument) = 1; }

TEST(GuestWin32, AnEndInsideTheBodyComesBackNamed) {
    using Kind = vekHostPlatform::GuestEnd::Kind;
    struct Case {
        const char* what;
        void (*body)(void*);
        const char* start;
    };
    const Case cases[] = {
        {"a C++ exception", ThrowGlowError, "a C++ exception left the plug-in: GlowError"},
        {"an access violation", WriteThroughNull, "access violation at "},
        {"abort", Abort, "abort() at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vekHostPlatform::GuestEnd end =
            vekHostPlatform::RunGuest(c.body, nullptr, NeverCalled, 3);
        EXPECT_EQ(end.kind, Kind::kCrashed);
        EXPECT_THAT(end.what, StartsWith(c.start));
    }
    // And after them a body that returns returns.
    int returned = 0;
    EXPECT_EQ(vekHostPlatform::RunGuest(Return, &returned, NeverCalled, 3).kind, Kind::kReturned);
    EXPECT_EQ(returned, 1);
}

TEST(GuestWin32, ThrownTypesAreNamedUndecorated) {
    struct Case {
        const char* decorated;
        const char* name;
    };
    const Case cases[] = {
        {".?AVGlowError@@", "GlowError"},
        {".?AUSpot@demo@@", "demo::Spot"},
        {".?AVbad_alloc@std@@", "std::bad_alloc"},
        {".?AT@@", ".?AT@@"},  // no name to read: kept as it is
        {"nonsense", "nonsense"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decorated);
        EXPECT_EQ(vekHostPlatform::win32::UndecoratedTypeName(c.decorated), c.name);
    }
}

TEST(GuestWin32, CallersAreNamedUndecorated) {
    struct Case {
        const char* decorated;
        const char* name;
    };
    const Case cases[] = {
        {"?CreateCustomStatic@GlowClass@@UAEJPAUvekQEntityRef@@PAX@Z",
         "GlowClass::CreateCustomStatic(vekQEntityRef*, void*)"},
        {"?GetParam@vekModuleClass@@UAEPAVvekParam@@PAD@Z", "vekModuleClass::GetParam(char*)"},
        {"?Setup@vekModuleClass@@QAEXPAD000@Z",
         "vekModuleClass::Setup(char*, char*, char*, char*)"},
        {"CreateObjClass", "CreateObjClass"},  // not decorated
        {"?", "?"},                            // unreadable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decorated);
        EXPECT_EQ(vekHostPlatform::win32::UndecoratedName(c.decorated), c.name);
    }
}

}  // namespace
