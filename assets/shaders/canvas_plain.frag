// A picture as it is, without a tint: an overlay picture or GUI texture in its own colours, and
// the camera's finished picture scaled up onto a larger screen. One filtered read a pixel and
// nothing else, which software GL draws on its fast path (upright, into a window without depth,
// from blue-first texels).
in vec2 v_uv;

uniform sampler2D u_tex;

out vec4 fragColor;

void main() {
  fragColor = texture(u_tex, v_uv);
}
