#version 330 core
// Edge smoothing of the scene's picture, cheap enough for software GL (a full FXAA's nine taps
// cost more than the scene there): the pixel and its lower-left neighbour, two plain fetches
// with no filtering; where their luminance differs (an edge), the pixel takes some of the
// neighbour's colour, and elsewhere it stays sharp.
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 m = texelFetch(uScene, p, 0).rgb;
    vec3 a = texelFetch(uScene, max(p - ivec2(1), ivec2(0)), 0).rgb;
    float edge = smoothstep(0.02, 0.12, abs(dot(a - m, vec3(0.299, 0.587, 0.114))));
    fragColor = vec4(mix(m, a, 0.35 * edge), 1.0);
}
