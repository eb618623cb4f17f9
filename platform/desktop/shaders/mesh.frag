#version 330 core
// Untextured meshes: the light came from the vertices; the colour is encoded to sRGB here.
// Square root is gamma 2.0, close to sRGB's curve and far cheaper than pow on software GL.
in vec2 vUv;
in vec3 vLit;
in vec3 vEmission;
out vec4 fragColor;
void main() {
    fragColor = vec4(sqrt(vLit + vEmission), 1.0);
}
