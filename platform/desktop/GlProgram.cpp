/*
 * Builds GL programs from shader text and owns the resulting program id. Each stage is compiled
 * with the same defines, then both are linked; a failure at either step frees the GL objects made
 * so far and throws with the driver's log. All of it, destruction included, needs the GL context
 * to be current.
 */
#include "platform/desktop/GlProgram.h"

#include "engine/Error.h"

namespace qv::desktop {
namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero; at least one byte is kept so that the
    // buffer is never empty.
    std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

}  // namespace

GLuint CompileShader(GLenum kind, const ShaderSource& source, const char* defines) {
    const GLuint shader = glCreateShader(kind);
    const std::string text = source.text;
    const size_t firstLine = text.find('\n') + 1;
    const std::string version = text.substr(0, firstLine);
    const std::string body = text.substr(firstLine);
    const std::string middle = std::string(defines) + "#line 2\n";
    const char* parts[] = {version.c_str(), middle.c_str(), body.c_str()};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw Error(std::string("shader ") + source.name + " does not compile: " + log);
    }
    return shader;
}

GlProgram::GlProgram(const ShaderSource& vertex, const ShaderSource& fragment, const char* defines) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, defines);
    GLuint fs = 0;
    try {
        fs = CompileShader(GL_FRAGMENT_SHADER, fragment, defines);
    } catch (...) {
        // A constructor that throws never reaches its destructor, so the vertex shader is deleted
        // by hand.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion and go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = InfoLog(id_, true);
        glDeleteProgram(id_);
        id_ = 0;
        throw Error(std::string("shaders ") + vertex.name + " and " + fragment.name + " do not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, so its destructor deletes nothing.
GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

}  // namespace qv::desktop
