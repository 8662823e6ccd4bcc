/* The reading page of the example run drawn with ncurses, for the page
 * bytes to be measured against: the page colours, the 100 ms pause, the
 * clear, the title and the prompt, the typed name echoed key by key, the
 * echo of the data, then a wait for a key. */
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  nonl();
  start_color();
  init_pair(1, COLOR_BLACK, COLOR_WHITE);
  bkgdset(COLOR_PAIR(1));
  refresh();
  napms(100);
  clear();
  mvaddstr(0, 29, "Porlanka -- beolvasás");
  mvaddstr(1, 0, "Adatfájl-név:");
  refresh();
  for (int key = getch(); key != '\r' && key != '\n' && key != ERR; key = getch()) {
    addch((chtype)key);
    refresh();
  }
  mvaddstr(2, 0, "N:3, H:5");
  mvaddstr(3, 0, "  1.:   2|  3");
  mvaddstr(4, 0, "  2.:   3|  4");
  mvaddstr(5, 0, "  3.:   4|  5");
  move(6, 0);
  refresh();
  getch();
  endwin();
  return 0;
}
