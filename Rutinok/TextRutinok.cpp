/*
 * Opens text files by name, reporting failure or stopping on it.
 */
#include "Rutinok/TextRutinok.h"

#include "runtime/errorstop.h"

bool OlvasasraNyit(rt::TextFile& F, rt::Text FN) {
  rt::BindName(F, FN.View());
  rt::OpenForReading(F);
  // Taking the code clears it, so Beolvasas can ask again.
  return rt::TakeIoCode() == 0;
}

void IrasraNyitMindenkeppen(rt::TextFile& F, rt::Text FN) {
  rt::BindName(F, FN.View());
  rt::OpenForWriting(F);
  rt::CheckIo();
}
