#pragma once

// RapidJSON's full-precision parse, except that a number whose digits are all zero but which
// has a fraction or an exponent ("0e77", "-0.000e-5") reads as 0.0: RapidJSON 1.1.0 turns some
// of them into garbage (1.26e263). Every parse of outside JSON goes through these.

#include "core/utils/json.h"

namespace orvanel::json {

void parseFullPrecision(Document &doc, QByteArrayView utf8);
// The in-place form; `text` is NUL-terminated and `size` long.
void parseFullPrecisionInsitu(Document &doc, char *text, qsizetype size);

} // namespace orvanel::json
