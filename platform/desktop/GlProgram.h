#pragma once
/// A linked GL shader program made from the shaders in `platform/desktop/shaders/`, built into
/// the program as text. A compile or link error throws qv::Error naming the shader file, with
/// the driver's log (its "0:LINE" marks are lines of that file).
#include <epoxy/gl.h>

#include <string>

namespace qv::desktop {

struct ShaderSource {
    const char* name;  ///< file name under shaders/
    const char* text;
};

class GlProgram {
  public:
    GlProgram() = default;
    /// `defines` ("#define NAME\n" lines) go in after each shader's first line, the version
    /// line, so one file makes several variants; line numbers in errors stay the file's.
    GlProgram(const ShaderSource& vertex, const ShaderSource& fragment, const char* defines = "");
    ~GlProgram();
    GlProgram(GlProgram&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    GlProgram& operator=(GlProgram&& o) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Id() const { return id_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

  private:
    GLuint id_ = 0;
};

/// Compiles one shader; throws qv::Error "shader NAME does not compile: LOG".
GLuint CompileShader(GLenum kind, const ShaderSource& source, const char* defines = "");

}  // namespace qv::desktop
