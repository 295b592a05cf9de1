// An axle's anti-roll bar: it pushes down the more compressed wheel and lifts the other, in
// proportion to the difference of their compressions.
#pragma once

namespace zb {

// N added to the left wheel's load (the right wheel gets the same with the other sign).
// `rate` is N per metre of compression difference; a wheel off the ground takes no part.
float antiRollForce(float rate, float leftCompression, float rightCompression, bool leftGrounded, bool rightGrounded);

}  // namespace zb
