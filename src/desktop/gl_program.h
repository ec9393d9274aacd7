// One way to build a GL shader program from its two sources, with the driver's log on failure.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace slammed::desktop {

// Compiles and links a vertex and a fragment shader; throws std::runtime_error naming `what` with
// the driver's log, leaving no shader or program behind.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, const std::string& what);

}  // namespace slammed::desktop
