// The sun's depth pass for shadow casters.
in vec3 a_position;

uniform mat4 u_model;
uniform mat4 u_lightViewProj;

void main() {
  gl_Position = u_lightViewProj * (u_model * vec4(a_position, 1.0));
}
