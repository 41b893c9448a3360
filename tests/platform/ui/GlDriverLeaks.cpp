// Mesa's software driver keeps some allocations for the whole process and is
// unloaded when the last context goes; the leak checker then sees them as
// leaks from an unknown module. Pin the driver so its frames keep their names
// and skip allocations made inside it; leaks in our own code still show.
#include <dlfcn.h>

#include <initializer_list>

namespace {
[[maybe_unused]] const bool pinned = [] {
  for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0"})
    dlopen(library, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
  return true;
}();
}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libgallium\n";
}
