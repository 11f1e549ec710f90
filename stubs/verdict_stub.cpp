// Stand-in for the end-of-run verdict and the unlocked secrets.
#include "menu/menu.h"

void menu_build_verdict(int32_t) {}
void menu_aftermath_next() {}
void menu_open_aftermath() {}
