#version 330 core
in vec2 vNdc;
uniform vec3 uTop;
out vec4 fragColor;
void main() {
    fragColor = vec4(uTop, 1.0);
}
