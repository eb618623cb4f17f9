#version 330 core
// Edge smoothing of the scene's picture, cheap enough for software GL (a full FXAA's nine taps
// cost more than the scene there): two filtered taps on the diagonals each average four
// pixels; where they and the pixel disagree (an edge), the pixel takes their blend, a small
// tent filter, and elsewhere it stays sharp.
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;

void main() {
    vec3 m = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
    vec3 a = texture(uScene, vUv + 0.5 * uTexel).rgb;
    vec3 b = texture(uScene, vUv - 0.5 * uTexel).rgb;
    const vec3 k = vec3(0.299, 0.587, 0.114);
    float la = dot(a, k), lb = dot(b, k), lm = dot(m, k);
    float edge = smoothstep(0.03, 0.15, abs(la - lb) + abs(lm - 0.5 * (la + lb)));
    fragColor = vec4(mix(m, 0.25 * m + 0.375 * (a + b), edge), 1.0);
}
