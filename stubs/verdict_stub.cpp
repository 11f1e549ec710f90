// Stand-in for the verdict menus' builder until the menu elements exist.
#include "menu/menu.h"

void menu_build_verdict(int32_t) {}
