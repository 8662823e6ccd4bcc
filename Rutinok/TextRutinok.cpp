#include "Rutinok/TextRutinok.h"
