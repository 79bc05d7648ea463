// The host writes values by the codes in plug-in records; a code that
// drifted from the SDK's would write the wrong type into a module's field.
#include "params/ParamValue.h"
#include "vekQModule.h"

namespace {

using namespace vekHost;

static_assert(kParamString == PARAM_STRING);
static_assert(kParamInt == PARAM_INT);
static_assert(kParamFloat == PARAM_FLOAT);
static_assert(kParamColor == PARAM_COLOR);
static_assert(kParamFloat2 == PARAM_FLOAT2);
static_assert(kParamFloat3 == PARAM_FLOAT3);
static_assert(kParamFloat4 == PARAM_FLOAT4);
static_assert(kParamFloat5 == PARAM_FLOAT5);
static_assert(kParamInt2 == PARAM_INT2);
static_assert(kParamInt3 == PARAM_INT3);
static_assert(kParamInt4 == PARAM_INT4);
static_assert(kParamInt5 == PARAM_INT5);
static_assert(kParamNoText == PARAM_NOTEXT);
static_assert(kParamCustom == PARAM_CUSTOM);

}  // namespace
