#version 330 core
// Lit primitives, drawn instanced: one model matrix and material per instance. The light is
// worked out per vertex (one forward pass, lit in linear space): software GL shades every pixel
// of a big floor or hill, and per-pixel lighting there costs more than a frame's budget.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;     // linear
layout(location = 8) in vec4 iEmission;  // linear, already times its alpha

uniform mat4 uViewProjection;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosition[8];  // xyz, range
uniform vec3 uPointColor[8];

out vec2 vUv;
out vec3 vLit;       // albedo times light, linear
out vec3 vEmission;  // linear

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation times scale has the inverse transpose rotation over scale: no matrix inverse.
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(scale2, vec3(1e-12))));
    vec3 light = uAmbient * (0.75 + 0.25 * n.y);
    light += uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 toLight = uPointPosition[i].xyz - world.xyz;
        float d = length(toLight);
        float fade = clamp(1.0 - d / uPointPosition[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, toLight / max(d, 1e-4)), 0.0) * fade * fade;
    }
    vUv = aUv;
    vLit = iColor.rgb * light;
    vEmission = iEmission.rgb;
    gl_Position = uViewProjection * world;
}
