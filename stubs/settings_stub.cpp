// Stand-in for the settings screens.
#include "menu/menu.h"

// Every settings builder, opener, save and defaults action here does nothing. Choosing one leaves
// the settings, the files and the menu state as they were.
void menu_build_settings(int32_t) {}
void menu_open_video() {}
void menu_video_save() {}
void menu_video_defaults() {}
void menu_open_audio() {}
void menu_audio_save() {}
void menu_audio_defaults() {}
void menu_open_controls() {}
void menu_controls_save() {}
void menu_controls_defaults() {}
void menu_keyboard_save() {}
void menu_keyboard_defaults() {}
void menu_joystick_save() {}
void menu_joystick_defaults() {}
void menu_open_cheats() {}
void menu_cheats_save() {}
void menu_cheats_defaults() {}
void menu_open_system() {}
void menu_system_save() {}
void menu_system_defaults() {}
