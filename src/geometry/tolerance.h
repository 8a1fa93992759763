#pragma once

// The one tolerance of the whole system. Lengths, distances and differences strictly
// below it count as zero. It is the float nearest 1e-5; comparisons made in double
// precision use that same float widened (9.999999747378752e-06), never the double 1e-5.
inline constexpr float VEC_EPSILON = 0.00001f;
inline constexpr double VEC_EPSILON_D = static_cast<double>(VEC_EPSILON);
