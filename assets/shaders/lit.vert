// The 3D pass: every mesh and 3D text. The version line and precision are put in front at load.
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;

uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform float u_normalOffset;  // world units; pushes the shadow lookup off the surface

out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_shadowPos;

void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec3 n = normalize(u_normalMatrix * a_normal);
  v_worldPos = world.xyz;
  v_normal = n;
  v_uv = a_uv;
  // The sun's view is parallel (w stays 1), so the map coordinates interpolate as they are.
  v_shadowPos = u_lightViewProj * vec4(world.xyz + n * u_normalOffset, 1.0);
  v_shadowPos.xyz = v_shadowPos.xyz * 0.5 + 0.5;
  gl_Position = u_viewProj * world;
}
