// Linked into every ELF plug-in by vek_add_plugin: the host finds the
// factory by its plain name, so a CreateObjClass defined with C++ linkage
// (its name mangled) leaves this reference undefined and the link fails
// here, naming the fix in the function's name.
extern "C" void* CreateObjClass();

namespace vekPluginLink {

void* CreateObjClass_needs_C_linkage__declare_it_with_VEK_DECLARE_FACTORY_from_vekPlugin_h() {
    return reinterpret_cast<void*>(&CreateObjClass);
}

}  // namespace vekPluginLink
