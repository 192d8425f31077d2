#pragma once

// RapidJSON's full-precision parse, except that a number whose digits are all zero but which
// has a fraction or an exponent ("0e77", "-0.000e-5"), or which is below 1e-323 ("1e-400"),
// reads as 0.0, and one of 1e308 or more is "too big" however it is written: RapidJSON 1.1.0
// turns such numbers into garbage (1.26e263, NaN) or reads past its table of powers of ten.
// Every parse of outside JSON goes through these.

#include "core/utils/json.h"

namespace orvanel::json {

void parseFullPrecision(Document &doc, QByteArrayView utf8);
// The in-place form; `text` is NUL-terminated and `size` long.
void parseFullPrecisionInsitu(Document &doc, char *text, qsizetype size);

} // namespace orvanel::json
