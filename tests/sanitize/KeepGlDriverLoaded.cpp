// Linked into the gl tier under the sanitizers only. Mesa unloads its driver when the display is
// terminated; the memory the driver keeps for the process is then reported as leaked, with no
// module name to tell it from ours. Loaded here for good, the driver stays to the end.
#include <dlfcn.h>

namespace {

struct KeepGlDriverLoaded {
    KeepGlDriverLoaded() { dlopen(TAMARACK_GL_DRIVER, RTLD_NOW | RTLD_NODELETE); }
};

const KeepGlDriverLoaded keepGlDriverLoaded;

}  // namespace
