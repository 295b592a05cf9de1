// Colour x texture, Lambert + ambient + a small highlight, emission; the sun's shadow with PCF.
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_shadowPos;

uniform sampler2D u_tex;
uniform sampler2DShadow u_shadowMap;
uniform vec4 u_color;
uniform vec4 u_emission;
uniform vec2 u_texScale;
uniform float u_unlit;
uniform vec3 u_lightDir;    // towards the sun
uniform vec3 u_lightColor;  // colour x intensity
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform float u_shadowOn;
uniform float u_shadowTexel;  // one shadow-map texel in map coordinates

out vec4 fragColor;

float sunVisibility() {
  if (u_shadowOn < 0.5) return 1.0;
  vec3 p = v_shadowPos.xyz / v_shadowPos.w * 0.5 + 0.5;
  // Outside the fitted map nothing is known to be in shadow.
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      sum += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_shadowTexel, p.z));
  return sum / 9.0;
}

void main() {
  vec2 uv = v_uv * u_texScale;
  // Pictures are stored top row first; uv (0, 0) is the picture's bottom-left.
  vec4 albedo = u_color * texture(u_tex, vec2(uv.x, 1.0 - uv.y));
  vec3 rgb;
  if (u_unlit > 0.5) {
    rgb = albedo.rgb + u_emission.rgb;
  } else {
    vec3 n = normalize(v_normal);
    float ndl = max(dot(n, u_lightDir), 0.0);
    float sun = ndl > 0.0 ? sunVisibility() : 0.0;
    vec3 h = normalize(u_lightDir + normalize(u_cameraPos - v_worldPos));
    float spec = ndl > 0.0 ? 0.15 * pow(max(dot(n, h), 0.0), 32.0) : 0.0;
    rgb = albedo.rgb * (u_ambient + u_lightColor * ndl * sun) + u_lightColor * spec * sun + u_emission.rgb;
  }
  fragColor = vec4(rgb, albedo.a);
}
