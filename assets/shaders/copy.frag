// Camera effect shaders: one fragment shader per file, drawn over the whole target.
// Inputs: v_uv (0..1, origin bottom-left); _MainTex (the source unless the material sets it);
// _SourceTex (always the source); <texture>_TexelSize = (1/w, 1/h, w, h) for each bound texture;
// material floats as float, vectors as vec4; keywords arrive as "#define KEYWORD 1".
// A pass that only turns each colour of its picture into another defines
// "vec4 effectPixel(vec4 picture)" and keeps its main() under "#ifndef ZB_PIXEL_STAGE": the
// renderer may then draw it and the pass before it as one (each stage's uniforms renamed apart).
// ZB_SCALED is defined where the pass draws its picture onto a target of another size (the 3D
// view scaled up onto the screen): a pass that reads texel by texel (the texel under
// gl_FragCoord) then reads filtered instead.
in vec2 v_uv;

uniform sampler2D _MainTex;

out vec4 fragColor;

void main() {
  fragColor = texture(_MainTex, v_uv);
}
