// A picture, a rendered text or a panel, tinted by the drawing's colour.
in vec2 v_uv;
in vec4 v_color;

uniform sampler2D u_tex;

out vec4 fragColor;

void main() {
  // The max changes nothing; it keeps software GL off its fast path for plain pictures, whose
  // 8-bit code does not apply a tint from the vertices (the picture came out blank or recoloured).
  fragColor = max(texture(u_tex, v_uv) * v_color, vec4(0.0));
}
