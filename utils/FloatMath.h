#pragma once
/// The game's own elementary functions of a float: the same bits on every C library, compiler and
/// processor. The C libraries' sinf, atan2f, expf... round differently from one another (glibc
/// picks a variant by processor, Emscripten's library is another), and a rotation one bit off
/// makes a replay's state digest part from the run it records. These use only IEEE's exactly
/// rounded + - * / and sqrt on doubles, with series whose error stays far below a float's step,
/// so the result is the correctly rounded one but for inputs within 1e-15 of a rounding boundary,
/// and is the same value everywhere in every case.
///
/// Angles are in radians. Sin and Cos reduce their argument against pi/2 in three parts, exactly
/// for |x| below 2^20 and deterministically (not accurately) beyond; NaN and infinities give
/// NaN as the C functions do.
namespace g::utils {

float Sin(float x);
float Cos(float x);
/// The angle of (x, y) in -pi..pi, with the C function's signs for zeros and infinities.
float Atan2(float y, float x);
float Asin(float x);  ///< NaN outside -1..1
float Acos(float x);  ///< NaN outside -1..1
float Exp(float x);
float Exp2(float x);
float Log2(float x);  ///< -inf at 0, NaN below

}  // namespace g::utils
