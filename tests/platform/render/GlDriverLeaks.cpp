// The software GL driver keeps a few allocations for the life of the process
// (compiler option tables, driver names) and is unloaded when the last
// context goes, after which the leak checker can no longer tell whose they
// were. Keep the driver loaded so its frames stay named, and let the checker
// skip allocations made inside it; leaks in our own code are still reported.
#include <dlfcn.h>

#include <initializer_list>

#include "tests/platform/render/RenderFixture.h"

namespace rendertest {
void PinGlDriver() {
  static const bool pinned = [] {
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(library, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    return true;
  }();
  (void)pinned;
}
}  // namespace rendertest

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libgallium\n";
}
