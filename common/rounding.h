#pragma once

// v rounded to a whole number, a half going to the even neighbour (2.5 gives
// 2, 3.5 gives 4, -2.5 gives -2). Independent of the floating-point rounding
// mode in force. Not-a-number and infinities come back unchanged; the sign of
// a zero result follows v (as IEEE nearbyint).
double round_half_even(double v);
