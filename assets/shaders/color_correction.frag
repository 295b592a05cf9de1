// Colour correction: brightness and contrast around mid grey, a gamma curve, saturation, tint.
// COLORCORRECTION_GAMMA applies the gamma curve; without it the curve is 1 and costs nothing.
// Each colour is corrected on its own, so the pass can follow another in one draw (ZB_PIXEL_STAGE).
in vec2 v_uv;

uniform sampler2D _MainTex;
uniform float _Brightness;
uniform float _Contrast;
uniform float _Gamma;
uniform float _Saturation;
uniform vec4 _Tint;

out vec4 fragColor;

vec4 effectPixel(vec4 picture) {
  vec3 c = (picture.rgb - 0.5) * _Contrast + 0.5 + _Brightness;
  c = clamp(c, 0.0, 1.0);
#ifdef COLORCORRECTION_GAMMA
  c = pow(c, vec3(1.0 / max(_Gamma, 0.01)));
#endif
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, _Saturation) * _Tint.rgb;
  return vec4(clamp(c, 0.0, 1.0), 1.0);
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
