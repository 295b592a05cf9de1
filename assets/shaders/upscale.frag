// The camera's finished picture, drawn at the 3D view's capped size, scaled up onto a larger
// screen: one filtered read a pixel and nothing else, which software GL draws on its fast path.
in vec2 v_uv;

uniform sampler2D u_tex;

out vec4 fragColor;

void main() {
  fragColor = texture(u_tex, v_uv);
}
