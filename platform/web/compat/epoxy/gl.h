// The desktop renderer's GL header for the browser build: OpenGL ES 3.0, which WebGL 2 is.
// Its shaders are GLSL 3.30 core whose bodies are also valid GLSL ES 3.00; only the first line
// differs, so shader sources are handed over with that line (the first part's start) replaced.
#pragma once
#include <GLES3/gl3.h>

#include <cstring>
#include <string>
#include <vector>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D  // always on in WebGL when the context has samples
#endif

/// The context's version as epoxy reports it (major * 10 + minor): ES 3.0.
inline int epoxy_gl_version() {
    return 30;
}

inline void QuorvelWebShaderSource(GLuint shader, GLsizei count, const GLchar* const* text,
                                   const GLint* length) {
    static const char kDesktop[] = "#version 330 core";
    static const char kBrowser[] =
        "#version 300 es\nprecision highp float;\nprecision highp int;\n"
        "precision highp sampler2D;";
    if (count < 1 || length || std::strncmp(text[0], kDesktop, sizeof kDesktop - 1) != 0) {
        glShaderSource(shader, count, text, length);
        return;
    }
    const std::string first = kBrowser + std::string(text[0] + sizeof kDesktop - 1);
    std::vector<const GLchar*> parts(text, text + count);
    parts[0] = first.c_str();
    glShaderSource(shader, count, parts.data(), nullptr);
}
#define glShaderSource QuorvelWebShaderSource
