#version 330 core
// Mode 0: a picture (or the white texel) tinted; mode 1: a glyph, whose coverage is the alpha.
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = vMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
