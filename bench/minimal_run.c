/* The least a program can do for the example run without a terminal: the
 * page's 100 ms pause (slept as the program sleeps it, bench/least_pause.h),
 * the data file name read from standard input, the data file read as the
 * program must read it (after the last number of a line the rest of the
 * line skipped) and echoed, the best set found, a key, the result file
 * name, the result shown and written, a last key. The whole program in line
 * mode is measured against it, both less the pause. */
#include <stdio.h>
#include <string.h>

#include "bench/least_pause.h"

enum { kMaxItems = 10, kMaxCapacity = 10 };

/* The rest of the line: up to and with its line end (CR LF, LF or CR). */
static void SkipLine(FILE* file) {
  int byte;
  while ((byte = getc(file)) != EOF && byte != '\n' && byte != '\r') {
  }
  if (byte == '\r' && (byte = getc(file)) != '\n' && byte != EOF) ungetc(byte, file);
}

static void ReadLine(char* line, int size) {
  if (fgets(line, size, stdin) == NULL) line[0] = '\0';
  line[strcspn(line, "\r\n")] = '\0';
}

int main(void) {
  char name[256], key[256];
  int n = 0, h = 0, weight[kMaxItems + 1] = {0}, value[kMaxItems + 1] = {0};
  int best[kMaxItems + 1][kMaxCapacity + 1];
  int chosen[kMaxItems], count = 0;

  PauseUntil(PauseDeadline(100), -1);
  printf("%29sPorlanka -- beolvasás\nAdatfájl-név:", "");
  ReadLine(name, sizeof name);
  printf("%s\n", name);
  FILE* data = fopen(name, "rb");
  if (data == NULL) return 2;
  if (fscanf(data, "%d %d", &n, &h) != 2 || n < 0 || n > kMaxItems || h < 0 || h > kMaxCapacity) {
    return 106;
  }
  SkipLine(data);
  printf("N:%d, H:%d\n", n, h);
  for (int i = 1; i <= n; ++i) {
    if (fscanf(data, "%d %d", &weight[i], &value[i]) != 2) return 106;
    SkipLine(data);
    printf("%3d.:%4d|%3d\n", i, weight[i], value[i]);
  }
  fclose(data);

  /* best[i][x]: the largest value of items 1..i within capacity x. */
  for (int x = 0; x <= h; ++x) best[0][x] = 0;
  for (int i = 1; i <= n; ++i) {
    for (int x = 0; x <= h; ++x) {
      best[i][x] = best[i - 1][x];
      if (weight[i] <= x && best[i - 1][x - weight[i]] + value[i] > best[i][x]) {
        best[i][x] = best[i - 1][x - weight[i]] + value[i];
      }
    }
  }
  for (int i = n, x = h; i > 0; --i) {
    if (best[i][x] != best[i - 1][x]) {
      chosen[count++] = i;
      x -= weight[i];
    }
  }

  ReadLine(key, sizeof key);
  printf("%31sPorlanka -- kiírás\nKimeneti fájl neve:", "");
  ReadLine(name, sizeof name);
  printf("%s\n", name);
  FILE* result = fopen(name, "wb");
  if (result == NULL) return 5;
  printf("Db:%d\n", count);
  fprintf(result, "%d\r\n", count);
  for (int k = 0; k < count; ++k) {
    printf("%3d.:%d\n", k + 1, chosen[k]);
    fprintf(result, "%d ", chosen[k]);
  }
  fprintf(result, "\r\n%d\r\n", best[n][h]);
  printf("Maximális érték:%d\n", best[n][h]);
  fclose(result);
  ReadLine(key, sizeof key);
  return 0;
}
