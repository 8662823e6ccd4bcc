// Porlanka_V2: reads a 0/1 knapsack instance of at most ten items and a
// capacity of at most ten from a data file, solves it by dynamic programming,
// shows the best value and the chosen items and writes them to a result file.
// All texts are CP852 bytes ("á" 0xA0, "é" 0x82, "í" 0xA1).
#include "Porlanka_V2/Porlanka_V2_DP.h"

#include "Rutinok/AltRutinok.h"
#include "Rutinok/TextRutinok.h"
#include "runtime/console.h"
#include "runtime/errorstop.h"
#include "runtime/startup.h"
#include "runtime/textfile.h"

namespace {

constexpr std::int32_t kMinInteger = -32768;
constexpr std::int32_t kMaxInteger = 32767;

// Every value stored into a 16-bit variable passes this check.
[[gnu::always_inline]] inline std::int16_t Checked16(std::int32_t value) {
  return static_cast<std::int16_t>(rt::CheckRange(value, kMinInteger, kMaxInteger));
}

// The value table of one call of Porlanka: rows are capacities 0..MaxH,
// columns item numbers 1..MaxN; every index is checked.
struct TErtekTabla {
  std::int16_t cell[MaxH + 1][MaxN + 1];

  [[gnu::always_inline]] std::int16_t& operator()(std::int32_t X, std::int32_t I) {
    return cell[rt::CheckRange(X, 0, MaxH)][rt::CheckRange(I, 1, MaxN)];
  }
  [[gnu::always_inline]] std::int16_t operator()(std::int32_t X, std::int32_t I) const {
    return cell[rt::CheckRange(X, 0, MaxH)][rt::CheckRange(I, 1, MaxN)];
  }
};

// A page title: the program's title word and the page's own words.
rt::Text Cimsor(std::string_view lap) {
  rt::Text cim(Cim);
  cim.Append(lap);
  return cim;
}

}  // namespace

std::int16_t N;
std::int16_t H;
TTargyak Targyak;
std::int16_t Db;
std::int16_t Ertek;
TSorszamok Sorszamok;

// Reads the instance from the data file whose name the user types, and
// echoes it on the reading page.
[[gnu::noinline]] void Beolvasas() {
  rt::TextFile F;
  rt::Text FN;
  std::int16_t I;

  UjLap(Cimsor(" -- beolvas\xA0s"), 1);
  do {
    rt::WriteText(rt::ConsoleOutput(), "Adatf\xA0jl-n\x82v:");
    rt::CheckIo();
    rt::EndWrite(rt::ConsoleOutput());
    rt::CheckIo();
    FN = rt::ReadText(rt::ConsoleInput(), 255);
    rt::CheckIo();
    rt::SkipLine(rt::ConsoleInput());
    rt::CheckIo();
  } while (!OlvasasraNyit(F, FN));

  const std::int32_t darab = rt::ReadInteger(F);
  rt::CheckIo();
  N = Checked16(darab);
  const std::int32_t kapacitas = rt::ReadInteger(F);
  rt::CheckIo();
  H = Checked16(kapacitas);
  rt::SkipLine(F);
  rt::CheckIo();

  rt::TextFile& Con = rt::ConsoleOutput();
  rt::WriteText(Con, "N:");
  rt::CheckIo();
  rt::WriteInteger(Con, N);
  rt::CheckIo();
  rt::WriteText(Con, ", H:");
  rt::CheckIo();
  rt::WriteInteger(Con, H);
  rt::CheckIo();
  rt::EndLine(Con);
  rt::CheckIo();

  for (I = 1; I <= N; ++I) {
    const std::int32_t suly = rt::ReadInteger(F);
    rt::CheckIo();
    TTargy& targy = Targyak[I];  // the index is checked after the weight is read
    targy.Suly = Checked16(suly);
    const std::int32_t ertek = rt::ReadInteger(F);
    rt::CheckIo();
    Targyak[I].Ertek = Checked16(ertek);
    rt::SkipLine(F);
    rt::CheckIo();

    rt::WriteInteger(Con, I, 3);
    rt::CheckIo();
    rt::WriteText(Con, ".: ");
    rt::CheckIo();
    rt::WriteInteger(Con, Targyak[I].Suly, 3);
    rt::CheckIo();
    rt::WriteByte(Con, '|');
    rt::CheckIo();
    rt::WriteInteger(Con, Targyak[I].Ertek, 3);
    rt::CheckIo();
    rt::EndLine(Con);
    rt::CheckIo();
  }
  rt::CloseText(F);
  rt::CheckIo();
}

// Walks the value table of Porlanka backwards and collects the chosen items,
// highest item number first.
[[gnu::noinline]] void Osszegyujt(const TErtekTabla& E, std::int16_t H, std::int16_t N,
                                  const TTargyak& TK, std::int16_t& Db, TSorszamok& ZSTK,
                                  std::int16_t& Ertek) {
  std::int16_t I = N;
  std::int16_t X = H;
  Db = 0;
  Ertek = 0;
  while (I > 0 && E(X, I) > 0) {
    // Items whose column adds nothing at the current capacity are passed over.
    while (I > 1 && E(X, I) == E(X, I - 1)) {
      I = Checked16(I - 1);
    }
    Db = Checked16(Db + 1);
    ZSTK[Db] = I;
    Ertek = Checked16(Ertek + TK[I].Ertek);
    X = Checked16(X - TK[I].Suly);
    I = Checked16(I - 1);
  }
}

// Fills the value table E[X, I] (the best value of items 1..I within
// capacity X) and collects the result.
[[gnu::noinline]] void Porlanka(std::int16_t H, std::int16_t N, const TTargyak& TK,
                                std::int16_t& Db, TSorszamok& ZSTK, std::int16_t& Ertek) {
  TErtekTabla E{};  // zeroed, so no cell is ever read before it is written
  std::int16_t I;
  std::int16_t X;

  // First column: item 1 alone. A negative value of item 1 is never worth
  // taking, so its cells hold at least 0.
  const std::int32_t elsoSuly = TK[1].Suly;
  const std::int32_t elsoErtek = TK[1].Ertek > 0 ? TK[1].Ertek : 0;
  const std::int32_t uresVege = elsoSuly - 1 < H ? elsoSuly - 1 : H;
  for (std::int32_t sor = 0; sor <= uresVege; ++sor) {
    E(sor, 1) = 0;
  }
  for (std::int32_t sor = elsoSuly; sor <= H; ++sor) {
    E(sor, 1) = Checked16(elsoErtek);
  }

  // Further columns: the best without item I, or with it where that is
  // strictly better (a tie keeps the value without it).
  for (I = 2; I <= N; ++I) {
    for (X = 0; X <= H; ++X) {
      E(X, I) = E(X, I - 1);
      if (TK[I].Suly <= X) {
        const std::int32_t vele = std::int32_t{E(X - TK[I].Suly, I - 1)} + TK[I].Ertek;
        if (vele > E(X, I)) {
          E(X, I) = Checked16(vele);
        }
      }
    }
  }

  Osszegyujt(E, H, N, TK, Db, ZSTK, Ertek);
}

// Shows the result on the result page and writes it to the result file,
// statement by statement.
[[gnu::noinline]] void Kiiras() {
  rt::TextFile F;
  rt::Text FN;
  rt::TextFile& Con = rt::ConsoleOutput();

  UjLap(Cimsor(" -- ki\xA1r\xA0s"), 0);
  rt::WriteText(Con, "Kimeneti f\xA0jl neve:");
  rt::CheckIo();
  rt::EndWrite(Con);
  rt::CheckIo();
  FN = rt::ReadText(rt::ConsoleInput(), 255);
  rt::CheckIo();
  rt::SkipLine(rt::ConsoleInput());
  rt::CheckIo();

  IrasraNyitMindenkeppen(F, FN);

  rt::WriteInteger(F, Db);
  rt::CheckIo();
  rt::EndLine(F);
  rt::CheckIo();

  rt::WriteText(Con, "Db:");
  rt::CheckIo();
  rt::WriteInteger(Con, Db);
  rt::CheckIo();
  rt::EndLine(Con);
  rt::CheckIo();

  for (std::int16_t I = 1; I <= Db; ++I) {
    rt::WriteInteger(Con, I, 3);
    rt::CheckIo();
    rt::WriteText(Con, ".:");
    rt::CheckIo();
    rt::WriteInteger(Con, Sorszamok[I]);
    rt::CheckIo();
    rt::EndLine(Con);
    rt::CheckIo();

    rt::WriteInteger(F, Sorszamok[I]);
    rt::CheckIo();
    rt::WriteByte(F, ' ');
    rt::CheckIo();
    rt::EndWrite(F);
    rt::CheckIo();
  }
  rt::EndLine(F);
  rt::CheckIo();

  rt::WriteText(Con, "Maxim\xA0lis \x82rt\x82k:");
  rt::CheckIo();
  rt::WriteInteger(Con, Ertek);
  rt::CheckIo();
  rt::EndLine(Con);
  rt::CheckIo();

  rt::WriteInteger(F, Ertek);
  rt::CheckIo();
  rt::EndLine(F);
  rt::CheckIo();

  rt::CloseText(F);
  rt::CheckIo();
}

// The main sequence: one pass of reading, solving and writing, then the last
// key wait and the normal end.
int main() {
  rt::StartRuntime();
  Beolvasas();
  Porlanka(H, N, Targyak, Db, Sorszamok, Ertek);
  Kiiras();
  BillreVar();
  rt::EndProgram();
}
