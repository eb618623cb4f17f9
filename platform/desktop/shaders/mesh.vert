#version 330 core
// Lit primitives, drawn instanced: one model matrix and material per instance.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;

vec3 ToLinear(vec3 c) { return pow(c, vec3(2.2)); }

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(transpose(inverse(model))) * aNormal;
    vUv = aUv;
    vColor = vec4(ToLinear(iColor.rgb), iColor.a);
    vEmission = ToLinear(iEmission.rgb) * iEmission.a;
    gl_Position = uViewProjection * world;
}
