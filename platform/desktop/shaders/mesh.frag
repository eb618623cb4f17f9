#version 330 core
// One forward pass: a directional light with ambient, up to eight point lights, emission.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;

uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPosition[8];  // xyz, range
uniform vec3 uPointColor[8];
uniform bool uTextured;
uniform sampler2D uTexture;
uniform bool uEncodeSrgb;

out vec4 fragColor;

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = vColor.rgb;
    if (uTextured) albedo *= pow(texture(uTexture, vUv).rgb, vec3(2.2));
    vec3 light = uAmbient * (0.75 + 0.25 * n.y);
    light += uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 toLight = uPointPosition[i].xyz - vWorld;
        float d = length(toLight);
        float fade = clamp(1.0 - d / uPointPosition[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, toLight / max(d, 1e-4)), 0.0) * fade * fade;
    }
    vec3 c = albedo * light + vEmission;
    if (uEncodeSrgb) c = pow(c, vec3(1.0 / 2.2));
    fragColor = vec4(c, 1.0);
}
