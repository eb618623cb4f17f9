#version 330 core
in vec2 vLocal;
in float vStrength;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    if (r > 1.0) discard;
    fragColor = vec4(0.0, 0.0, 0.0, vStrength * (1.0 - r * r));
}
