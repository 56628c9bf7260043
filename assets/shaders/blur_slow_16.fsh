// One direction of a Gaussian blur: the centre sample and up to fifteen on each side, `radius`
// of them in all, each `pixelSize` * `direction` apart, weighted by `weights` (the centre's
// first; the side weights count twice, and all of them sum to 1).
precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 pixelSize;
uniform vec2 direction;
uniform int radius;
uniform float weights[16];

void main() {
    vec2 stride = pixelSize * direction;
    vec4 sum = texture2D(u_texture, v_texCoord) * weights[0];
    for (int i = 1; i < 16; ++i) {
        if (i >= radius) break;
        vec2 offset = float(i) * stride;
        sum += texture2D(u_texture, v_texCoord + offset) * weights[i];
        sum += texture2D(u_texture, v_texCoord - offset) * weights[i];
    }
    gl_FragColor = v_fragmentColor * sum;
}
