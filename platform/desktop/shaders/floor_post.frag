#version 330 core
// The floor's post pass: the scene's picture copied as it is.
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = vec4(texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb, 1.0);
}
