// Builds GL shader programs for the renderer and the compositor.
#include "desktop/gl_program.h"

#include <stdexcept>

namespace slammed::desktop {

namespace {

// Throws with the driver's log, deleting `object`, when its `status` (compile or link) is not ok.
template <class GetStatus, class GetLog, class Delete>
void Check(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, Delete remove, const std::string& what,
           const char* step) {
  GLint ok = 0;
  getStatus(object, status, &ok);
  if (ok) return;
  char log[2048];
  getLog(object, sizeof log, nullptr, log);
  remove(object);
  std::string text = what;
  text.append(step).append(log);
  throw std::runtime_error(text);
}

GLuint CompileShader(GLenum kind, const std::string& src, const std::string& what) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  Check(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, what, " shader: ");
  return s;
}

}  // namespace

GLuint BuildProgram(const std::string& vertex, const std::string& fragment, const std::string& what) {
  GLuint a = CompileShader(GL_VERTEX_SHADER, vertex, what), b = 0;
  try {
    b = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
  } catch (...) {
    glDeleteShader(a);
    throw;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, a);
  glAttachShader(p, b);
  glLinkProgram(p);
  glDeleteShader(a);
  glDeleteShader(b);
  Check(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, what, " shader link: ");
  return p;
}

}  // namespace slammed::desktop
