#version 330 core
// The floor of the renderer's benchmarks: the same instanced triangles as the lit meshes, with
// nothing worked out but the position and the instance's colour.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vColor;
void main() {
    vColor = iColor.rgb;
    gl_Position = uViewProjection * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
