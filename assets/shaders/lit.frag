// Colour x texture, Lambert + a sky-and-ground ambient + a small highlight, emission; the sun's
// shadow with PCF.
// Variants: ZB_UNLIT (colour x texture + emission, no light), ZB_SHADOWS (the sun's shadow map).
// They are compile-time switches because software GL pays for a skipped branch anyway.
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_shadowPos;

uniform sampler2D u_tex;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform vec2 u_texScale;
#ifndef ZB_UNLIT
uniform vec3 u_lightDir;    // towards the sun
uniform vec3 u_lightColor;  // colour x intensity
uniform vec3 u_ambient;        // from the sky, on faces turned up
uniform vec3 u_groundAmbient;  // off the ground, on faces turned down
uniform vec3 u_cameraPos;
#endif
#if defined(ZB_SHADOWS) && !defined(ZB_UNLIT)
uniform sampler2DShadow u_shadowMap;

float sunVisibility() {
  vec3 p = v_shadowPos.xyz;  // already in map coordinates (0..1): the sun's view is parallel
  // Outside the fitted map nothing is known to be in shadow.
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One filtered tap compares the 2 x 2 texels around the point and blends them: a soft edge
  // a texel wide, for a quarter of the reads of a wider filter.
  return texture(u_shadowMap, p);
}
#endif

out vec4 fragColor;

void main() {
  vec2 uv = v_uv * u_texScale;
  // Pictures are stored top row first; uv (0, 0) is the picture's bottom-left.
  vec4 albedo = u_color * texture(u_tex, vec2(uv.x, 1.0 - uv.y));
#ifdef ZB_UNLIT
  vec3 rgb = albedo.rgb + u_emission.rgb;
#else
  vec3 n = normalize(v_normal);
  float ndl = max(dot(n, u_lightDir), 0.0);
#ifdef ZB_SHADOWS
  float sun = ndl > 0.0 ? sunVisibility() : 0.0;
#else
  float sun = 1.0;
#endif
  vec3 h = normalize(u_lightDir + normalize(u_cameraPos - v_worldPos));
  // The highlight's power of 32 by five squarings: software GL pays dearly for pow().
  float s1 = max(dot(n, h), 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float shine = ndl > 0.0 ? 0.15 * (s16 * s16) : 0.0;
  vec3 ambient = mix(u_groundAmbient, u_ambient, n.y * 0.5 + 0.5);
  vec3 rgb = albedo.rgb * (ambient + u_lightColor * (ndl * sun)) + u_lightColor * (shine * sun) + u_emission.rgb;
#endif
  fragColor = vec4(rgb, albedo.a);
}
