#version 330 core
// Blob shadows: a unit disc (quad) per caster, laid on the floor below it.
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 8) in vec4 iStrength;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vStrength;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vLocal = aPosition.xz * 2.0;
    vStrength = iStrength.a;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
