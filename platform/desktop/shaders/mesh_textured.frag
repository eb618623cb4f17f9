#version 330 core
// Textured meshes: the picture (sRGB) multiplies the lit colour before the emission is added.
in vec2 vUv;
in vec3 vLit;
in vec3 vEmission;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec3 picture = texture(uTexture, vUv).rgb;
    fragColor = vec4(sqrt(vLit * picture * picture + vEmission), 1.0);
}
