#pragma once
// Text-to-number conversions, widget-free. Both raise EConvertError.

#include <string>

// Leading blanks, an optional sign and decimal digits, or "$" and
// hexadecimal digits; nothing may follow; the value must fit 32 bits.
// Raises "'%s' is not a valid integer value".
int StrToInt(const std::string& text);

// Optional blanks, sign, digits, a fraction after the decimal separator, an
// exponent (E or e, optional sign, digits), optional blanks, nothing else.
// Raises "'%s' is not a valid floating point value".
double StrToFloat(const std::string& text, char decimalSeparator);
double StrToFloat(const std::string& text);  // the system's separator

char SystemDecimalSeparator();

std::string IntToStr(long long value);
