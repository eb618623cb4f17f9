#pragma once
/// Renders a recipe to 16-bit samples. The same recipe gives the same samples on every machine:
/// the noise is an integer generator seeded from the recipe, and the only floating-point steps
/// are IEEE's exactly rounded + - * / (sine, exp and log are computed here, not by the C
/// library, whose results differ between systems).
#include <cstdint>
#include <vector>

#include "tools/sfxgen/Recipe.h"

namespace sfx {

/// The recipe's samples, mono, at recipe.rate.
std::vector<int16_t> Render(const Recipe& recipe);

/// The math the renderer uses, exposed for the tests of its accuracy.
namespace math {
double Sin2Pi(double turns);  ///< sin(2*pi*turns)
double Exp(double x);
double Log(double x);  ///< x > 0
}  // namespace math

}  // namespace sfx
