#version 330 core
// Edge smoothing of the scene's picture, cheap enough for software GL (a full FXAA's nine taps
// cost more than the scene there): one filtered tap between four pixels; where it and the
// pixel disagree (an edge), the pixel is blended with it, and elsewhere it stays sharp.
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;

void main() {
    vec3 m = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
    vec3 a = texture(uScene, vUv - 0.5 * uTexel).rgb;
    float edge = smoothstep(0.02, 0.12, abs(dot(a - m, vec3(0.299, 0.587, 0.114))));
    fragColor = vec4(mix(m, a, 0.6 * edge), 1.0);
}
