// Colour x texture, Lambert + a sky-and-ground ambient + a small highlight, emission; the sun's
// shadow with PCF.
// Variants: ZB_UNLIT (colour x texture + emission, no light), ZB_SHADOWS (the sun's shadow map),
// ZB_UNTEXTURED (no picture: the colour alone, as with a white picture, without its read).
// They are compile-time switches because software GL pays for a skipped branch anyway.
in vec2 v_uv;
#ifndef ZB_UNLIT
in vec3 v_ambient;
in vec3 v_toCamera;
in vec3 v_facing;
#endif
#if defined(ZB_SHADOWS) && !defined(ZB_UNLIT)
in vec3 v_shadowPos;
#endif

uniform sampler2D u_tex;
uniform vec4 u_color;
uniform vec4 u_emission;
#ifndef ZB_UNLIT
uniform vec3 u_lightColor;  // colour x intensity
#endif
#if defined(ZB_SHADOWS) && !defined(ZB_UNLIT)
uniform sampler2DShadow u_shadowMap;
uniform vec4 u_shadowRect;  // the part of the map drawn this frame (x0, y0, x1, y1); the rest is lit

// Without branches: software GL runs both ways of a branch under a mask, and pays for the mask.
float sunVisibility() {
  vec3 p = v_shadowPos;  // already in map coordinates (0..1): the sun's view is parallel
  // Outside the fitted map, or the part of it that casters were drawn into, nothing is in shadow.
  float outside = any(bvec4(p.x <= u_shadowRect.x, p.x >= u_shadowRect.z, p.y <= u_shadowRect.y, p.y >= u_shadowRect.w)) || p.z >= 1.0 ? 1.0 : 0.0;
  // One filtered tap compares the 2 x 2 texels around the point and blends them: a soft edge
  // a texel wide, for a quarter of the reads of a wider filter.
  return max(texture(u_shadowMap, p), outside);
}
#endif

out vec4 fragColor;

void main() {
#ifdef ZB_UNTEXTURED
  vec4 albedo = u_color;
#else
  vec4 albedo = u_color * texture(u_tex, v_uv);
#endif
#ifdef ZB_UNLIT
  vec3 rgb = albedo.rgb + u_emission.rgb;
#else
  float ndl = max(v_facing.x, 0.0);
#ifdef ZB_SHADOWS
  float sun = sunVisibility();  // faces turned from the sun get none of it anyway (ndl is 0)
#else
  float sun = 1.0;
#endif
  // The half-way vector's cosine from the interpolated dot products: with v the unit camera
  // way, n.h = (n.l + n.v) / |l + v| and |l + v|^2 = 2 + 2 l.v, so one pixel takes two inverse
  // square roots instead of normalising three vectors.
  float toCamera = inversesqrt(max(dot(v_toCamera, v_toCamera), 1e-8));
  float nh = (v_facing.x + v_facing.y * toCamera) * inversesqrt(max(2.0 + 2.0 * v_facing.z * toCamera, 1e-6));
  // The highlight's power of 32 by five squarings: software GL pays dearly for pow().
  float s1 = clamp(nh, 0.0, 1.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  float shine = ndl > 0.0 ? 0.15 * (s16 * s16) : 0.0;
  vec3 rgb = albedo.rgb * (v_ambient + u_lightColor * (ndl * sun)) + u_lightColor * (shine * sun) + u_emission.rgb;
#endif
  fragColor = vec4(rgb, albedo.a);
}
