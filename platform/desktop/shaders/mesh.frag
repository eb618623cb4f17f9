#version 330 core
// The surface pattern (from world position and normal, read from the noise texture), the sun's
// shadow, darkness below the ground line, tone mapping, then fog into the sky's horizon colour.
// The output is encoded to sRGB with a square root (gamma 2.0, cheap on software GL).
in vec2 vUv;
in vec4 vWorld;
in vec3 vAmbient;
flat in vec3 vSunTint;
in float vSun;
in vec4 vShadow;
flat in vec3 vEmission;
flat in vec4 vSurface0;
flat in vec4 vSurface1;
uniform sampler2D uNoise;
uniform highp sampler2DShadow uShadowMap;
uniform sampler2D uTexture;
uniform vec3 uFogColor;  // sRGB
uniform float uTime;
out vec4 fragColor;

// A triangle wave of period 2 pi between -1 and 1: a sine's shape at a fraction of its cost.
float Wave(float x) {
    return abs(fract(x * 0.159155) - 0.5) * 4.0 - 1.0;
}

void main() {
    // Side faces are patterned by x and y, tops by x and z; grain is stretched along x.
    vec2 side = vec2(vWorld.x + vWorld.z * 0.7, vWorld.y);
    vec2 plan = vWorld.xz;
    vec2 uv = mix(side, plan, vWorld.w);
    uv.x *= vSurface1.w;
    vec4 nz = texture(uNoise, uv * vSurface0.x);
    float pattern = 1.0 + vSurface0.y * (nz.r + 0.5 * nz.g - 0.75);
    pattern *= 1.0 + vSurface1.x * Wave(vWorld.y * vSurface0.z + nz.r * 6.0);
    pattern *= 1.0 - vSurface0.w * (1.0 - nz.b) + vSurface0.w * 0.3 * (nz.a - 0.5);
#ifdef TEXTURED
    vec3 picture = texture(uTexture, vUv).rgb;
    vec3 albedo = pattern * picture * picture;
#else
    float albedo = pattern;
#endif
#ifdef FAR
    float lit = 1.0;  // past the shadows' reach: no lookup
#else
    float lit = texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));
#endif
    // Below the ground line the light dies away: pits fall into darkness.
    float depth = clamp(1.0 + vWorld.y * 0.16, 0.05, 1.0);
    vec3 c = albedo * (vAmbient + vSunTint * (vSun * lit)) * depth;
    // Embers glow deep down and flicker; higher up their wall fades into the dark.
    float ember = nz.g * nz.g * nz.g * (0.6 + 0.4 * Wave(uTime * 3.0 + nz.r * 20.0));
    float deep = (1.0 - depth) * (1.0 - depth);
    c += vEmission * mix(1.0, deep * (0.3 + 6.0 * ember), vSurface1.y);
    // A filmic curve: highlights roll off instead of clipping.
    c = c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14);
    fragColor = vec4(mix(sqrt(c), uFogColor, vShadow.w), 1.0);
}
