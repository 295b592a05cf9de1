// Edge motion blur: the new frame is blended into the frame history, more towards the edges,
// so speed shows as smears around a sharp centre.
// _MainTex: the history (accumulation image); _SourceTex: the frame just rendered.
// _AccumOrig: how much of the new frame the edge keeps, 1 at rest.
// _CenterPos: (centre x, centre y in pixels, 1 / ramp width, ramp start / ramp width).
// _TransitionCurve: shapes the ramp (1 straight, above 1 keeps more of the middle sharp).
// _WindowsCorrection: (image width, image height, 0, 0) in pixels.
// MOTIONBLUREDGE_DEBUG shows the ramp in red and the blur weight in green over a dimmed frame.
in vec2 v_uv;

uniform sampler2D _MainTex;
uniform sampler2D _SourceTex;
uniform float _AccumOrig;
uniform vec4 _CenterPos;
uniform float _TransitionCurve;
uniform vec4 _WindowsCorrection;

out vec4 fragColor;

float edgeRamp() {
  vec2 pixel = v_uv * _WindowsCorrection.xy;
  float r = length(pixel - _CenterPos.xy);
  float ramp = clamp(r * _CenterPos.z - _CenterPos.w, 0.0, 1.0);
  return pow(ramp, max(_TransitionCurve, 0.001));
}

void main() {
  float ramp = edgeRamp();
  float keep = mix(1.0, clamp(_AccumOrig, 0.0, 1.0), ramp);
  // History and frame are the size of the image drawn: the texels under this pixel, unfiltered.
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec3 now = texelFetch(_SourceTex, texel, 0).rgb;
#ifdef MOTIONBLUREDGE_DEBUG
  fragColor = vec4(now * 0.35 + vec3(ramp, 1.0 - keep, 0.0) * 0.65, 1.0);
#else
  vec3 past = texelFetch(_MainTex, texel, 0).rgb;
  fragColor = vec4(mix(past, now, keep), 1.0);
#endif
}
