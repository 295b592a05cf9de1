// A picture, a rendered text or a panel, tinted by the drawing's colour.
in vec2 v_uv;
in vec4 v_color;

uniform sampler2D u_tex;

out vec4 fragColor;

void main() {
  fragColor = texture(u_tex, v_uv) * v_color;
}
