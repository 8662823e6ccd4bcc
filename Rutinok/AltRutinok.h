// Pages and the key wait: every screen of the program has the same look and pacing.
#pragma once

#include <cstdint>

#include "runtime/text.h"

// Waits for one key press; the key is discarded (an extended key leaves its
// code pending for the next keyboard read).
void BillreVar();

// Starts a new page: the 80 x 25 window, black on light grey, a pause of
// Varakozas x 100 ms (or a key wait when Varakozas <= 0), the cleared window
// and the title centred in its first row.
void UjLap(rt::Text Cim, std::int16_t Varakozas);
