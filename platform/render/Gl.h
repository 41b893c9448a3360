#pragma once
// The one place the OpenGL headers come in. We link the system GL library
// directly and keep to what OpenGL ES 3.0 also offers, so the same calls work
// on phones; every entry point we use is a prototype, no loader needed.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace platform::gl {

/// A number that changes every time a GL context is created or destroyed.
/// GPU objects remember the generation they were made in: a different one
/// means their names are stale (upload again; never delete them).
uint64_t ContextGeneration();
/// True while a context made by the window is current.
bool HasContext();
/// Called by the window only.
void ContextCreated();
void ContextDestroyed();

}  // namespace platform::gl
