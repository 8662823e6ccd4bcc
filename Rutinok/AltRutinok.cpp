#include "Rutinok/AltRutinok.h"
