#version 330 core
// Interface quads in drawable pixels, origin bottom-left.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;  // rounded shapes: the pixel's offset from the shape's centre
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
layout(location = 4) in vec4 aShape;  // rounded shapes: half width, half height, corner radius, softness
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
flat out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = int(aMode + 0.5);
    vShape = aShape;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
