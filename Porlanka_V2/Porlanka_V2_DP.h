// Porlanka_V2: the 0/1 knapsack by dynamic programming. The constants, types
// and globals of the program, and its steps, for the tests that call them.
#pragma once

#include <cstdint>

#include "runtime/errorstop.h"
#include "runtime/text.h"

constexpr std::int16_t MaxN = 10;
constexpr std::int16_t MaxH = 10;
// The program's title word; the page titles add " -- beolvasás" and " -- kiírás".
inline constexpr char Cim[] = "Porlanka";

struct TTargy {
  std::int16_t Suly;   // weight
  std::int16_t Ertek;  // value
};

// Items 1..MaxN (element 0 unused): item number k is element k.
// Every index is checked against 1..MaxN at the place of the use.
struct TTargyak {
  TTargy elem[MaxN + 1];
  [[gnu::always_inline]] TTargy& operator[](std::int32_t k) {
    return elem[rt::CheckRange(k, 1, MaxN)];
  }
  [[gnu::always_inline]] const TTargy& operator[](std::int32_t k) const {
    return elem[rt::CheckRange(k, 1, MaxN)];
  }
};

// Item numbers 1..MaxN of a chosen set.
struct TSorszamok {
  std::int16_t elem[MaxN + 1];
  [[gnu::always_inline]] std::int16_t& operator[](std::int32_t k) {
    return elem[rt::CheckRange(k, 1, MaxN)];
  }
  [[gnu::always_inline]] const std::int16_t& operator[](std::int32_t k) const {
    return elem[rt::CheckRange(k, 1, MaxN)];
  }
};

extern std::int16_t N;
extern std::int16_t H;
extern TTargyak Targyak;
extern std::int16_t Db;
extern std::int16_t Ertek;
extern TSorszamok Sorszamok;

void Beolvasas();
void Porlanka(std::int16_t H, std::int16_t N, const TTargyak& TK, std::int16_t& Db,
              TSorszamok& ZSTK, std::int16_t& Ertek);
void Kiiras();
