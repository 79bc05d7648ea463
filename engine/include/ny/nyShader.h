// nyShader.h - what the stand-in shader library (nysh) knows.
#ifndef NY_SHADER_H
#define NY_SHADER_H

#include <cstddef>
#include <string>
#include <vector>

#include "vekAbi.h"
#include "vekEngine.h"

namespace nyShader {

struct Created {
    vekShaderHandle handle;  // distinct and non-null for every creation
    std::string name;
};

// Every creation since the last Reset, in order (kept in either mode).
VEK_ENGINE_API const std::vector<Created>& Creations();
VEK_ENGINE_API std::size_t CreatedCount();
VEK_ENGINE_API std::size_t DestroyedCount();
VEK_ENGINE_API std::size_t LiveCount();
// vekQShader_DestroyShader with a handle that is not live (or a null address).
VEK_ENGINE_API std::size_t BadDestroys();
// The name a live or past handle was created with; empty when unknown.
VEK_ENGINE_API std::string NameOf(vekShaderHandle handle);
VEK_ENGINE_API bool IsLive(vekShaderHandle handle);
// True for a handle created since the last Reset, live or destroyed.
VEK_ENGINE_API bool HandedOut(vekShaderHandle handle);

// While refusing, vekQShader_CreateShader writes nothing and returns -1.
VEK_ENGINE_API void RefuseCreation(bool refuse);

// Forgets everything, live shaders included.
VEK_ENGINE_API void Reset();

}  // namespace nyShader

#endif  // NY_SHADER_H
