// The one undecorated export the host looks up by name.
#include "cusOmni2.h"

vekOmni2Class* VEK_C_CALL CreateObjClass() { return VEK_NEW vekOmni2Class(); }
