// Builds GL shader programs for the renderer and the compositor.
#include "desktop/gl_program.h"

#include <stdexcept>

namespace slammed::desktop {

namespace {

std::string Failure(const std::string& what, const char* step, const char* log) {
  std::string text = what;
  text.append(step).append(log);
  return text;
}

GLuint CompileShader(GLenum kind, const std::string& src, const std::string& what) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(Failure(what, " shader: ", log));
  }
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
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(Failure(what, " shader link: ", log));
  }
  return p;
}

}  // namespace slammed::desktop
