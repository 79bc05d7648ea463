// EngineFixture.h - the stand-ins' own tests start from fresh stand-ins and
// leave blocks and shaders live on purpose, so the engine is not judged at
// the end.
#ifndef VEK_TESTS_ENGINE_ENGINEFIXTURE_H
#define VEK_TESTS_ENGINE_ENGINEFIXTURE_H

#include "StandInFixture.h"

class EngineTest : public StandInTest {
protected:
    EngineTest() { judgesEngineAtEnd = false; }
};

#endif  // VEK_TESTS_ENGINE_ENGINEFIXTURE_H
