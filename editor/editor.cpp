#include "editor/editor.h"

// The clue editor: until it is built, Edit returns to play at once with the puzzle unchanged.
void edit_puzzle() {}
