#version 330 core
in vec2 vUv;
in vec3 vLit;
in vec3 vEmission;

uniform bool uTextured;
uniform sampler2D uTexture;
uniform bool uEncodeSrgb;

out vec4 fragColor;

void main() {
    vec3 c = vLit;
    if (uTextured) c *= pow(texture(uTexture, vUv).rgb, vec3(2.2));
    c += vEmission;
    // Square root is gamma 2.0, close to sRGB's curve and far cheaper than pow on software GL.
    if (uEncodeSrgb) c = sqrt(c);
    fragColor = vec4(c, 1.0);
}
