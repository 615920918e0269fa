/*
 * Storage for the menus' shared state; entries hold defaults until buildMenus runs.
 */
#include "menus/menu_model.h"

std::array<Menu, MenuCount> menus;
int currentMenu = 0;
int selectedItem = 0;
