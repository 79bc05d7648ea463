// Shader.cpp - the shader library: hands out opaque handles and tracks
// which are live.
#include "ny/nyShader.h"

#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "../nyKernel/LastingState.h"
#include "../nyKernel/RecordCall.h"

namespace nyShader {
namespace {

struct Known {
    std::size_t creation;  // index into creations
    bool live;
};

struct State {
    std::vector<Created> creations;
    std::unordered_map<vekShaderHandle, Known> known;
    std::size_t destroyed = 0;
    std::size_t badDestroys = 0;
    bool refuse = false;
};

State& Instance() { return nyRecord::LastingState<State>(); }

// Handles are never dereferenced, so they are plain numbers. The counter
// survives Reset: a handle kept from before a Reset must not name a new
// shader, or a stale destroy would pass for a good one.
vekShaderHandle NextHandle() {
    static std::uintptr_t next = 0x1000;
    const std::uintptr_t value = next;
    next += 0x10;
    return reinterpret_cast<vekShaderHandle>(value);
}

}  // namespace

const std::vector<Created>& Creations() { return Instance().creations; }

std::size_t CreatedCount() { return Instance().creations.size(); }

std::size_t DestroyedCount() { return Instance().destroyed; }

std::size_t LiveCount() { return Instance().creations.size() - Instance().destroyed; }

std::size_t BadDestroys() { return Instance().badDestroys; }

std::string NameOf(vekShaderHandle handle) {
    const State& s = Instance();
    auto it = s.known.find(handle);
    return it == s.known.end() ? std::string() : s.creations[it->second.creation].name;
}

bool IsLive(vekShaderHandle handle) {
    const State& s = Instance();
    auto it = s.known.find(handle);
    return it != s.known.end() && it->second.live;
}

bool HandedOut(vekShaderHandle handle) { return Instance().known.count(handle) != 0; }

void RefuseCreation(bool refuse) { Instance().refuse = refuse; }

void Reset() { nyRecord::ResetLastingState<State>(); }

}  // namespace nyShader

extern "C" long vekQShader_CreateShader(const char* name, int32_t reserved, DEFAULT_TYPE type,
                                        vekShaderHandle* handle, int32_t flags) {
    nyRecord::Call("vekQShader_CreateShader", [&] {
        using nyJournal::Value;
        return nyRecord::Args(Value::Text(name), Value::Int(reserved), Value::Int(type),
                              Value::Pointer(handle), Value::Int(flags));
    });
    nyShader::State& s = nyShader::Instance();
    // Without a name there is nothing to load, so that fails like a refusal.
    if (handle == nullptr || name == nullptr || s.refuse) return -1;
    try {
        const vekShaderHandle created = nyShader::NextHandle();
        s.creations.push_back(nyShader::Created{created, name});
        try {
            s.known.emplace(created, nyShader::Known{s.creations.size() - 1, true});
        } catch (const std::bad_alloc&) {
            s.creations.pop_back();
            throw;
        }
        *handle = created;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

extern "C" long vekQShader_DestroyShader(vekShaderHandle* handle) {
    nyRecord::Call("vekQShader_DestroyShader",
                   [&] { return nyRecord::Args(nyJournal::Value::Pointer(handle)); });
    nyShader::State& s = nyShader::Instance();
    if (handle != nullptr) {
        auto it = s.known.find(*handle);
        if (it != s.known.end() && it->second.live) {
            it->second.live = false;
            ++s.destroyed;
            return 0;
        }
    }
    ++s.badDestroys;
    return -1;
}
