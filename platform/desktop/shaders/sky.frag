#version 330 core
// The sky and the level's distant scenery: drifting clouds, then two silhouette layers (far and
// near) whose skyline is rolling hills, a forest's tree tops or a castle's towers as the theme's
// weights say. The layers scroll with the camera, the far one slower, for depth. Colours are
// sRGB: the sky is written as it stands.
in vec2 vNdc;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uBackdrop;
uniform vec4 uTheme;   // hills, forest, castle, clouds
uniform vec3 uCamera;  // x, y, aspect
uniform float uTime;
uniform float uHorizon;  // the screen height (0 to 1) of the horizon
uniform sampler2D uNoise;
out vec4 fragColor;

float Skyline(float u, float seed) {
    float rolling = texture(uNoise, vec2(u * 0.13, seed)).r;
    float tree = 1.0 - abs(fract(u * 3.1) * 2.0 - 1.0);
    float trees = tree * (0.5 + texture(uNoise, vec2(u * 0.41, seed + 0.3)).g) * 0.06;
    float tower = step(fract(u * 0.55 + seed), 0.16);
    float crenel = step(0.5, fract(u * 9.0)) * 0.012;
    float castle = tower * (0.1 + crenel) + step(fract(u * 0.55 + seed + 0.3), 0.4) * 0.03;
    return rolling * (0.09 + 0.05 * uTheme.x) + uTheme.y * trees + uTheme.z * castle;
}

void main() {
    float y = vNdc.y * 0.5 + 0.5;
    float x = vNdc.x * uCamera.z;
    float up = clamp((y - uHorizon) / max(1.0 - uHorizon, 0.05), 0.0, 1.0);
    vec3 c = mix(uBottom, uTop, sqrt(up));
    vec2 cloudUv = vec2(x * 0.45 + uCamera.x * 0.003 + uTime * 0.004, y * 1.6);
    float cloud = texture(uNoise, cloudUv).r + 0.3 * texture(uNoise, cloudUv * 3.0).g;
    // A band of clouds between the skyline and the zenith, which stays clear.
    cloud = smoothstep(0.72, 0.95, cloud) * smoothstep(uHorizon + 0.1, uHorizon + 0.3, y) * (1.0 - smoothstep(0.8, 0.92, y));
    c = mix(c, vec3(1.0), cloud * uTheme.w * 0.85);
    float present = uTheme.x + uTheme.y + uTheme.z;
    float far = uHorizon - 0.04 + Skyline(x * 2.0 + uCamera.x * 0.05, 0.2) - uCamera.y * 0.004;
    float near = uHorizon - 0.09 + Skyline(x * 1.4 + uCamera.x * 0.11 + 17.0, 0.6) - uCamera.y * 0.008;
    vec3 farColor = mix(uBackdrop, uBottom, 0.62);
    vec3 nearColor = mix(uBackdrop, uBottom, 0.3);
    c = mix(c, farColor, step(y, far) * step(0.01, present));
    c = mix(c, nearColor * (0.85 + 0.15 * y / max(near, 0.01)), step(y, near) * step(0.01, present));
    fragColor = vec4(c, 1.0);
}
