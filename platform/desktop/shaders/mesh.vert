#version 330 core
// Lit primitives, drawn instanced: one model matrix and material per instance. The light that
// varies slowly (hemisphere ambient, rim, point lights, the sun's angle, fog) is worked out per
// vertex; per pixel come only the surface pattern and the sun's shadow, because software GL
// shades every pixel of a big floor or hill.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;     // linear
layout(location = 8) in vec4 iEmission;  // linear, already times its alpha
layout(location = 9) in vec4 iSurface0;  // pattern scale, noise, layer frequency, stone cells
layout(location = 10) in vec4 iSurface1; // layer strength, embers, shine, grain stretch

uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;  // world to the shadow map's [0, 1] cube
uniform vec3 uEye;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;     // hemisphere ambient from above
uniform vec3 uGroundAmbient;  // and from below
uniform vec3 uRimColor;
uniform vec2 uFog;  // density per unit, start distance
uniform int uPointCount;
uniform vec4 uPointPosition[8];  // xyz, range
uniform vec3 uPointColor[8];

// Few interpolated values, and the per-instance ones flat: software GL pays per value per pixel.
out vec2 vUv;
out vec4 vWorld;     // xyz, and 1 on faces that look up or down (patterned from above)
out vec3 vAmbient;   // albedo times everything but the sun, linear
flat out vec3 vSunTint;  // albedo times the sun's colour, linear
out float vSun;          // the sun's share where it is not shadowed: its angle and the shine
out vec4 vShadow;    // the shadow map's coordinates, and the fog
flat out vec3 vEmission;
flat out vec4 vSurface0;
flat out vec4 vSurface1;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Rotation times scale has the inverse transpose rotation over scale: no matrix inverse.
    mat3 m = mat3(model);
    vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(scale2, vec3(1e-12))));
    vec3 toEye = uEye - world.xyz;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-4);
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    // The rim lights edges seen side-on, so figures stand off what lies behind them; floors
    // (normals up) get none.
    float rim = 1.0 - max(dot(n, v), 0.0);
    light += uRimColor * (rim * rim * rim) * (1.0 - n.y * n.y) * (1.0 + iSurface1.z);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 toLight = uPointPosition[i].xyz - world.xyz;
        float d = length(toLight);
        float fade = clamp(1.0 - d / uPointPosition[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, toLight / max(d, 1e-4)), 0.0) * fade * fade;
    }
    // Shine: a broad highlight of the sun for metal, worked out per vertex.
    vec3 h = normalize(v - uSunDirection);
    float shine = iSurface1.z * pow(max(dot(n, h), 0.0), 12.0);
    vUv = aUv;
    vWorld = vec4(world.xyz, step(0.7, abs(n.y)));
    vAmbient = iColor.rgb * light;
    // One interpolated value instead of three: the tint is the instance's, the same at every
    // vertex.
    vSunTint = iColor.rgb * uSunColor;
    vSun = max(dot(n, -uSunDirection), 0.0) + shine;
    vEmission = iEmission.rgb;
    vSurface0 = iSurface0;
    vSurface1 = iSurface1;
    float far = max(eyeDistance - uFog.y, 0.0);
    vShadow = vec4((uShadowMatrix * world).xyz, 1.0 - exp(-far * uFog.x));
    gl_Position = uViewProjection * world;
}
