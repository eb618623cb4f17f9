#version 330 core
// Mode 0: a picture (or the white texel) tinted; mode 1: a glyph, whose coverage is the alpha;
// mode 2: a rounded panel, lighter at its top, its edge smoothed over a pixel; mode 3: the soft
// shadow of one; mode 4: a ring of width `w` just outside a rounded shape (the focus).
in vec2 vUv;
in vec4 vColor;
flat in int vMode;
flat in vec4 vShape;
uniform sampler2D uTexture;
out vec4 fragColor;

float RoundedDistance(vec2 p, vec2 halfSize, float radius) {
    vec2 q = abs(p) - (halfSize - vec2(radius));
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

void main() {
    if (vMode >= 2) {
        float d = RoundedDistance(vUv, vShape.xy, vShape.z);
        if (vMode == 2) {
            float sheen = 1.0 + 0.14 * vUv.y / max(vShape.y, 1.0);
            fragColor = vec4(vColor.rgb * sheen, vColor.a * clamp(0.5 - d, 0.0, 1.0));
        } else if (vMode == 4) {
            fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 + d, 0.0, 1.0) * clamp(0.5 + vShape.w - d, 0.0, 1.0));
        } else {
            fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(-vShape.w, vShape.w, d)));
        }
        return;
    }
    vec4 t = texture(uTexture, vUv);
    fragColor = vMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
