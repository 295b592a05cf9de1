// The 3D pass: every mesh and 3D text. The version line and precision are put in front at load.
// Whatever varies linearly over a face is worked out here, once a vertex, rather than once a
// pixel: on the flat faces the yard is made of (the ground is most of the screen), the sky-and-
// ground ambient and the sun's diffuse term are the same either way.
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;

uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec2 u_texScale;
#ifndef ZB_UNLIT
uniform mat3 u_normalMatrix;
uniform vec3 u_lightDir;       // towards the sun
uniform vec3 u_ambient;        // from the sky, on faces turned up
uniform vec3 u_groundAmbient;  // off the ground, on faces turned down
uniform vec3 u_cameraPos;
#endif
#if defined(ZB_SHADOWS) && !defined(ZB_UNLIT)
uniform mat4 u_lightViewProj;
uniform float u_normalOffset;  // world units; pushes the shadow lookup off the surface
#endif

out vec2 v_uv;
#ifndef ZB_UNLIT
out vec3 v_ambient;
out vec3 v_toCamera;  // not normalised: as a difference of positions it interpolates exactly
out vec3 v_facing;    // the normal against the sun, the camera way and the sun against that way
#endif
#if defined(ZB_SHADOWS) && !defined(ZB_UNLIT)
out vec3 v_shadowPos;
#endif

void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  // Pictures are stored top row first; uv (0, 0) is the picture's bottom-left.
  v_uv = vec2(a_uv.x * u_texScale.x, 1.0 - a_uv.y * u_texScale.y);
#ifndef ZB_UNLIT
  vec3 n = normalize(u_normalMatrix * a_normal);
  v_ambient = mix(u_groundAmbient, u_ambient, n.y * 0.5 + 0.5);
  vec3 toCamera = u_cameraPos - world.xyz;
  v_toCamera = toCamera;
  v_facing = vec3(dot(n, u_lightDir), dot(n, toCamera), dot(u_lightDir, toCamera));
#endif
#if defined(ZB_SHADOWS) && !defined(ZB_UNLIT)
  // The sun's view is parallel (w stays 1), so the map coordinates interpolate as they are.
  v_shadowPos = (u_lightViewProj * vec4(world.xyz + n * u_normalOffset, 1.0)).xyz * 0.5 + 0.5;
#endif
  gl_Position = u_viewProj * world;
}
