// Samples the picture with a horizontal ripple and tints it by the time.
uniform sampler2D picture;
uniform float time;
uniform float strength;

void main() {
  vec2 at = gl_TexCoord[0].st;
  at.s += strength * sin(at.t * 40.0 + time * 3.0);
  vec4 colour = texture2D(picture, at);
  float glow = 0.5 + 0.5 * sin(time + at.t * 6.0);
  gl_FragColor = vec4(colour.rgb * vec3(0.6 + 0.4 * glow, 0.8, 1.2 - 0.4 * glow), colour.a);
}
