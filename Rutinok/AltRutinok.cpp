/*
 * Keeps the old page readable during the wait, then clears it and titles the next.
 */
#include "Rutinok/AltRutinok.h"

#include "runtime/console.h"
#include "runtime/errorstop.h"
#include "runtime/textfile.h"

namespace {

constexpr std::int32_t kPauseStepMs = 100;
constexpr std::int32_t kLongestDelayMs = 65535;

}  // namespace

[[gnu::noinline]] void BillreVar() { rt::ReadKey(); }

[[gnu::noinline]] void UjLap(rt::Text Cim, std::int16_t Varakozas) {
  const rt::Text cim = Cim;
  rt::Window(1, 1, 80, 25);
  rt::TextBackground(15);
  rt::TextColor(0);
  if (Varakozas <= 0) {
    BillreVar();
  } else {
    // Varakozas above 655 gives more than 65535 ms and fails this check.
    const std::int32_t ms =
        rt::CheckRange(std::int32_t{Varakozas} * kPauseStepMs, 0, kLongestDelayMs);
    rt::Delay(static_cast<std::uint16_t>(ms));
  }
  rt::ClrScr();
  // Right-aligning to this width centres the title: 21 characters give 50, so 29 blanks lead.
  rt::WriteText(rt::ConsoleOutput(), cim.View(), cim.length / 2 + 40);
  rt::CheckIo();
  rt::EndLine(rt::ConsoleOutput());
  rt::CheckIo();
}
