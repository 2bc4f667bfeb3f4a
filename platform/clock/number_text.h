#pragma once
// Number text in the player's regional format.
//
// The decimal separator comes from the user's numeric locale (LC_ALL / LC_NUMERIC / LANG)
// and is read once, without changing the process locale, so printf and the parsers keep
// the "C" behaviour the content loaders rely on. Only a single-byte separator is used;
// locales with a multi-byte one get '.'. No digit grouping is applied.
#include <string>

namespace fc {

/// The separator numberText writes: the locale's on first use unless overridden.
char decimalSeparator();
/// Overrides the separator (a settings choice or a test); '\0' goes back to the locale's.
void setDecimalSeparator(char separator);

/// The default text of a number: plain digits with no grouping and no exponent, at most six
/// decimals (correctly rounded) with trailing zeros dropped, the current decimal separator,
/// and "0" for negative zero or anything that rounds to it. 12.0 -> "12", -1.5 -> "-1.5".
/// NaN and infinities come out as "nan", "inf" and "-inf".
std::string numberText(double value);

/// `value` rounded to `decimals` places (negative: to tens, hundreds ...) with exact halves
/// going to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2. The value is scaled by
/// 10^decimals first, so a half is judged on the scaled double: 12.25 (exact in binary)
/// gives 12.2; 1.005 (really 1.00499999...) scales to 100.49999999999999 and gives 1.0, but
/// 2.675 (really 2.67499999...) scales to exactly 267.5 and gives 2.68. Values too large to
/// carry a fraction at that scale come back unchanged.
double roundHalfEven(double value, int decimals);

}  // namespace fc
