#version 330 core
// Edge smoothing of the scene's picture (fast approximate anti-aliasing): where the luminance
// of the four diagonal neighbours changes sharply, the pixel is blended along the edge.
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;

float Luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec3 m = texture(uScene, vUv).rgb;
    vec3 nw = texture(uScene, vUv + vec2(-0.5, 0.5) * uTexel).rgb;
    vec3 ne = texture(uScene, vUv + vec2(0.5, 0.5) * uTexel).rgb;
    vec3 sw = texture(uScene, vUv + vec2(-0.5, -0.5) * uTexel).rgb;
    vec3 se = texture(uScene, vUv + vec2(0.5, -0.5) * uTexel).rgb;
    float lnw = Luma(nw), lne = Luma(ne), lsw = Luma(sw), lse = Luma(se), lm = Luma(m);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    vec2 dir = vec2((lsw + lse) - (lnw + lne), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -4.0, 4.0) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv - dir * (1.0 / 6.0)).rgb + texture(uScene, vUv + dir * (1.0 / 6.0)).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lb = Luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
