#version 330 core
// The sky and the level's distant scenery: a row of drifting clouds, then the far and the near
// silhouette layers, all from their heights per screen column in the skyline texture (worked
// out on the CPU each picture, Backdrop.h), one fetch a pixel. Colours are sRGB: the sky is written as it stands.
in vec2 vNdc;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec3 uBackdrop;
uniform float uHorizon;  // the screen height (0 to 1) of the horizon
uniform sampler2D uSkyline;  // far and near layer, cloud bottom and top
out vec4 fragColor;

void main() {
    float y = vNdc.y * 0.5 + 0.5;
    float up = clamp((y - uHorizon) / max(1.0 - uHorizon, 0.05), 0.0, 1.0);
    vec3 c = mix(uBottom, uTop, sqrt(up));
    // A plain fetch of the pixel's column: the columns are two pixels or less wide, so filtering
    // between them would cost more than it shows.
    int columns = textureSize(uSkyline, 0).x;
    vec4 skyline = texelFetch(uSkyline, ivec2(min(int((vNdc.x * 0.5 + 0.5) * float(columns)), columns - 1), 0), 0);
    float inCloud = step(skyline.z, y) * step(y, skyline.w);
    float shade = clamp((y - skyline.z) / max(skyline.w - skyline.z, 1e-3), 0.0, 1.0);
    c = mix(c, vec3(0.82, 0.85, 0.9) + 0.18 * shade, inCloud * 0.8);
    vec3 farColor = mix(uBackdrop, uBottom, 0.62);
    vec3 nearColor = mix(uBackdrop, uBottom, 0.3) * (0.85 + 0.15 * y / max(skyline.y, 0.01));
    c = mix(c, farColor, step(y, skyline.x));
    c = mix(c, nearColor, step(y, skyline.y));
    fragColor = vec4(c, 1.0);
}
