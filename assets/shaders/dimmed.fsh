// The texture at half its brightness, as for controls that cannot be used now; alpha is kept.
precision lowp float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main() {
    vec4 color = v_fragmentColor * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(color.rgb * 0.5, color.a);
}
