#include "vekhost/cli/PluginEnd.h"

#include "vekhost/cli/HostActivity.h"

namespace vekHost {

std::string PluginEndText(const vekHostPlatform::GuestEnd& end, const std::string& call) {
    using Kind = vekHostPlatform::GuestEnd::Kind;
    std::string text = end.kind == Kind::kCrashed ? "the plug-in crashed"
                       : end.kind == Kind::kSignalled
                           ? "the run was ended by " + end.what
                           : std::string("the plug-in ended the process");
    text += call.empty()
                ? std::string(" while vekhost was ") + CurrentActivity() + ", outside its calls"
                : " in " + call;
    if (end.kind == Kind::kCrashed) text += ": " + end.what;
    if (end.kind == Kind::kExited) text += ": it called " + end.what;
    return text;
}

}  // namespace vekHost
