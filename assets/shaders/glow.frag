// Glow: bright parts of the picture bleed light around them. One pass per keyword:
// GLOW_BRIGHT keeps what is brighter than _Threshold while shrinking the picture; GLOW_BLUR
// blurs along _BlurDirection (texels of the small image); the plain pass adds _GlowTex, times
// _GlowTint and _Intensity, back onto the picture (a pixel stage: see copy.frag).
in vec2 v_uv;

uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;

out vec4 fragColor;

#if defined(GLOW_BRIGHT)
uniform float _Threshold;

void main() {
  // Four bilinear taps a texel apart average a 4 x 4 patch, so small lights do not flicker.
  vec2 d = _MainTex_TexelSize.xy;
  vec3 c = (texture(_MainTex, v_uv + vec2(-d.x, -d.y)).rgb + texture(_MainTex, v_uv + vec2(d.x, -d.y)).rgb +
            texture(_MainTex, v_uv + vec2(-d.x, d.y)).rgb + texture(_MainTex, v_uv + vec2(d.x, d.y)).rgb) * 0.25;
  float peak = max(c.r, max(c.g, c.b));
  float over = clamp((peak - _Threshold) / max(1.0 - _Threshold, 0.0001), 0.0, 1.0);
  fragColor = vec4(c * over, 1.0);
}

#elif defined(GLOW_BLUR)
uniform vec4 _BlurDirection;

void main() {
  // Nine Gaussian taps folded into five bilinear reads.
  vec2 stride = _BlurDirection.xy * _MainTex_TexelSize.xy;
  vec3 c = texture(_MainTex, v_uv).rgb * 0.2270270;
  c += (texture(_MainTex, v_uv + stride * 1.3846154).rgb + texture(_MainTex, v_uv - stride * 1.3846154).rgb) * 0.3162162;
  c += (texture(_MainTex, v_uv + stride * 3.2307692).rgb + texture(_MainTex, v_uv - stride * 3.2307692).rgb) * 0.0702703;
  fragColor = vec4(c, 1.0);
}

#else
uniform sampler2D _GlowTex;
uniform float _Intensity;
uniform vec4 _GlowTint;

// Each colour gets the glow at its own place: the pass can follow another in one draw.
vec4 effectPixel(vec4 picture) {
  vec3 c = picture.rgb + texture(_GlowTex, v_uv).rgb * _GlowTint.rgb * _Intensity;
  return vec4(min(c, vec3(1.0)), 1.0);
}

#ifndef ZB_PIXEL_STAGE
void main() {
#ifdef ZB_SCALED
  // A smaller picture scaled up onto the screen: read filtered.
  fragColor = effectPixel(texture(_MainTex, v_uv));
#else
  // Drawn at the picture's own size: its texel under this pixel, without a filtered read.
  fragColor = effectPixel(texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0));
#endif
}
#endif
#endif
