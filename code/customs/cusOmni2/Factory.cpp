// The one undecorated export the host looks up by name.
#include "cusOmni2.h"

VEK_DEFINE_FACTORY(vekOmni2Class)
